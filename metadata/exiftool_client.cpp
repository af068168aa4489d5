#include "exiftool_client.h"

#include "argument_file.h"
#include "process_group.h"

#include <QProcess>

namespace kestrova {
namespace {

QByteArrayList utf8_arguments(const QStringList &arguments)
{
    QByteArrayList bytes { "-charset", "filename=utf8" };
    for (const QString &argument : arguments)
        bytes.append(argument.toUtf8());
    return bytes;
}

} // namespace

ExifToolClient::ExifToolClient(const QString &executable, ExifToolOptions options)
    : name_(executable)
    , program_(resolve_program(executable))
    , options_(options)
{
}

ExifToolClient::~ExifToolClient()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        group_->kill();
        process_->waitForFinished();
    }
}

QStringList ExifToolClient::common_arguments()
{
    // -G0:1 names each tag's groups (EXIF:GPS:GPSLatitude), so tags of the same name in two
    // places stay apart; ExifTool before 12.88 stops early in videos over 2 GB without
    // largefilesupport.
    return { QStringLiteral("-G0:1"), QStringLiteral("-api"), QStringLiteral("largefilesupport=1") };
}

ExifToolReply ExifToolClient::execute(const QStringList &arguments)
{
    start(arguments);
    return finish();
}

void ExifToolClient::start(const QStringList &arguments)
{
    const QStringList command = common_arguments() + arguments;
    const QByteArray file = options_.arguments_through_stdin ? argument_file(utf8_arguments(command)) : QByteArray();
    process_ = std::make_unique<QProcess>();
    group_ = std::make_unique<ProcessGroup>(*process_);
    error_head_.clear();
    QObject::connect(process_.get(), &QProcess::readyReadStandardError,
        [process = process_.get(), &head = error_head_] { head.append(process->readAllStandardError()); });
    deadline_ = QDeadlineTimer(options_.time_limit);
    if (options_.arguments_through_stdin) {
        start_exiftool(*process_, *group_, name_, program_, { QStringLiteral("-@"), QStringLiteral("-") });
        process_->write(file);
        process_->closeWriteChannel();
    } else {
        process_->setStandardInputFile(QProcess::nullDevice());
        start_exiftool(*process_, *group_, name_, program_, command);
    }
}

ExifToolReply ExifToolClient::finish()
{
    const std::unique_ptr<QProcess> process = std::move(process_);
    const std::unique_ptr<ProcessGroup> group = std::move(group_);
    // waitForFinished reads standard output and standard error together, so a flood on
    // either never stalls ExifTool. It also answers false for a process that an event loop
    // has already seen to its end, which is no time-out.
    if (!process->waitForFinished(static_cast<int>(deadline_.remainingTime()))
        && process->state() != QProcess::NotRunning) {
        group->kill();
        process->waitForFinished();
        throw ExifToolError(QStringLiteral("ExifTool did not answer within %1 seconds")
                                .arg(static_cast<double>(options_.time_limit.count()) / 1000.0)
                                .toStdString());
    }
    if (process->exitStatus() == QProcess::CrashExit)
        throw ExifToolError("ExifTool stopped before it finished its reply (it crashed or was killed)");
    error_head_.append(process->readAllStandardError());
    return { process->readAllStandardOutput(), error_head_.error_line() };
}

} // namespace kestrova
