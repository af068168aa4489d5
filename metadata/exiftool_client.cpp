#include "exiftool_client.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kestrova {
namespace {

constexpr qsizetype error_line_limit = 300;

ExifToolError start_failure(const QString &name, const QString &reason)
{
    return ExifToolError(QStringLiteral("could not start '%1': %2").arg(name, reason).toStdString());
}

QString resolve_program(const QString &executable)
{
    if (!executable.contains(u'/') && !executable.contains(u'\\')) {
        const QString found = QStandardPaths::findExecutable(executable);
        if (found.isEmpty())
            throw start_failure(executable, QStringLiteral("no such program on the search path (PATH)"));
        return found;
    }
    const QFileInfo info(executable);
    if (!info.exists())
        throw start_failure(executable, QStringLiteral("no such file"));
    if (info.isDir())
        throw start_failure(executable, QStringLiteral("it is a directory"));
    if (!info.isExecutable())
        throw start_failure(executable, QStringLiteral("it is not executable"));
    return executable;
}

// ExifTool's own message: its first "Error:" line, else its first line; one line, not too long.
QString error_line_of(const QByteArray &standard_error)
{
    QString first;
    for (const QByteArray &raw : standard_error.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u"Error:")) {
            first = line.mid(6).trimmed();
            break;
        }
        if (first.isEmpty())
            first = line;
    }
    if (first.size() > error_line_limit)
        first = first.left(error_line_limit) + QStringLiteral("...");
    return first;
}

// One argument per line; ExifTool drops leading blanks, comment lines starting with '#' and
// trailing line breaks, so an argument with any of those would not arrive as it was.
QByteArray argument_file(const QStringList &arguments)
{
    QByteArray file = "-charset\nfilename=utf8\n";
    for (const QString &argument : arguments) {
        if (argument.isEmpty() || argument.contains(u'\n') || argument.contains(u'\r') || argument.front().isSpace()
            || argument.front() == u'#')
            throw ExifToolError(QStringLiteral("cannot hand the argument '%1' to ExifTool in an argument file")
                                    .arg(QString(argument).replace(u'\n', u' ').replace(u'\r', u' '))
                                    .toStdString());
        file += argument.toUtf8();
        file += '\n';
    }
    return file;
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
        process_->kill();
        process_->waitForFinished();
    }
}

QStringList ExifToolClient::common_arguments()
{
    // -G0:1 names each tag's groups (EXIF:GPS:GPSLatitude), so tags of the same name in two
    // places stay apart; ExifTool before 12.88 stops early in videos over 2 GB without
    // largefilesupport.
    return {QStringLiteral("-G0:1"), QStringLiteral("-api"), QStringLiteral("largefilesupport=1")};
}

ExifToolReply ExifToolClient::execute(const QStringList &arguments)
{
    start(arguments);
    return finish();
}

void ExifToolClient::start(const QStringList &arguments)
{
    const QStringList command = common_arguments() + arguments;
    const QByteArray file = options_.arguments_through_stdin ? argument_file(command) : QByteArray();
    process_ = std::make_unique<QProcess>();
    deadline_ = QDeadlineTimer(options_.time_limit);
    process_->setProgram(program_);
    if (options_.arguments_through_stdin) {
        process_->setArguments({QStringLiteral("-@"), QStringLiteral("-")});
        process_->start();
        if (process_->waitForStarted()) {
            process_->write(file);
            process_->closeWriteChannel();
        }
    } else {
        process_->setArguments(command);
        process_->setStandardInputFile(QProcess::nullDevice());
        process_->start();
        process_->waitForStarted();
    }
    if (process_->error() == QProcess::FailedToStart)
        throw start_failure(name_, process_->errorString());
}

ExifToolReply ExifToolClient::finish()
{
    const std::unique_ptr<QProcess> process = std::move(process_);
    // waitForFinished reads standard output and standard error together, so a flood on
    // either never stalls ExifTool.
    if (!process->waitForFinished(static_cast<int>(deadline_.remainingTime()))) {
        process->kill();
        process->waitForFinished();
        throw ExifToolError(QStringLiteral("ExifTool did not answer within %1 seconds")
                                .arg(static_cast<double>(options_.time_limit.count()) / 1000.0)
                                .toStdString());
    }
    if (process->exitStatus() == QProcess::CrashExit)
        throw ExifToolError("ExifTool stopped before it finished its reply (it crashed or was killed)");
    return {process->readAllStandardOutput(), error_line_of(process->readAllStandardError())};
}

} // namespace kestrova
