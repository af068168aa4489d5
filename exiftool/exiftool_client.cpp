#include "exiftool/exiftool_client.h"

#include "exiftool/command_stream.h"
#include "exiftool/process_group.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QProcess>
#include <QTimer>

namespace kestrova {

QByteArrayList exiftool_command(const QByteArrayList &arguments)
{
    QByteArrayList command;
#if defined(Q_OS_WIN)
    // Paths come as UTF-8; without this ExifTool would take them in the system code page.
    command << "-charset"
            << "filename=utf8";
#endif
    // -G0:1 names each tag's groups (EXIF:GPS:GPSLatitude), so tags of the same name in two
    // places stay apart; ExifTool before 12.88 stops early in videos over 2 GB without
    // largefilesupport.
    command << "-G0:1"
            << "-api"
            << "largefilesupport=1";
    return command + arguments;
}

ExifToolClient::ExifToolClient(const QString &executable, ExifToolOptions options)
    : name_(executable)
    , program_(resolve_program(executable))
    , options_(options)
    , time_limit_(options.time_limit)
{
}

ExifToolClient::~ExifToolClient()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        group_->kill();
        process_->waitForFinished();
    }
}

ExifToolReply ExifToolClient::execute(const QByteArrayList &arguments)
{
    start(arguments);
    return finish();
}

void ExifToolClient::start(const QByteArrayList &arguments)
{
    const QByteArrayList command = exiftool_command(arguments);
    const QByteArray file = options_.arguments_through_stdin ? argument_file(command) : QByteArray();
    watched_ = QAbstractEventDispatcher::instance() != nullptr;
    process_ = std::make_unique<QProcess>();
    group_ = std::make_unique<ProcessGroup>(*process_);
    error_head_.clear();
    QObject::connect(process_.get(), &QProcess::readyReadStandardError,
        [process = process_.get(), &head = error_head_] { head.append(process->readAllStandardError()); });
    if (options_.arguments_through_stdin) {
        commands_ = std::make_unique<CommandStream>();
        start_exiftool(
            *process_, *group_, commands_.get(), name_, program_, { QStringLiteral("-@"), QStringLiteral("-") });
        time_limit_.start(process_->processId());
        // ExifTool reads the whole argument file before anything else.
        commands_->write(file);
        while (!commands_->wait_for_written(QDeadlineTimer(time_limit_.until_next_tick()))) {
            if (time_limit_.tick()) {
                stop(*process_, *group_);
                throw ExifToolTimeout(time_out_description(options_.time_limit).toStdString());
            }
        }
        commands_->close();
    } else {
        QStringList command_line;
        for (const QByteArray &argument : command)
            command_line.append(QFile::decodeName(argument));
        start_exiftool(*process_, *group_, nullptr, name_, program_, command_line);
        time_limit_.start(process_->processId());
    }
}

void ExifToolClient::when_finished(const std::function<void()> &ready)
{
    QProcess *process = process_.get();
    if (!watched_)
        look_at_every_millisecond(*process);
    QObject::connect(process, &QProcess::finished, process, ready);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, ready, this] {
        if (process->bytesAvailable() > options_.reply_limit)
            ready();
    });
    // The limit counts in ticks, so that time in which this program or ExifTool was stopped is
    // left out here too; finish() then sees it used up.
    time_limit_ticks_ = std::make_unique<QTimer>();
    QObject::connect(time_limit_ticks_.get(), &QTimer::timeout, [this, ready] {
        if (time_limit_.tick())
            ready();
        else
            time_limit_ticks_->start(time_limit_.until_next_tick());
    });
    time_limit_ticks_->setSingleShot(true);
    time_limit_ticks_->start(time_limit_.until_next_tick());
    if (process->state() == QProcess::NotRunning)
        QTimer::singleShot(0, process, ready);
}

// Qt sets up what watches a process (on its output and its end) as it starts it, with the thread's
// event dispatcher; one started before there was one is never watched. It is looked at here as
// that watching would: what it wrote, each look reading once from each of its outputs, so that a
// flood stays in the limit's bounds, and, once its output has ended, its end.
void ExifToolClient::look_at_every_millisecond(QProcess &process)
{
    look_ = std::make_unique<QTimer>();
    auto output_ended = std::make_shared<bool>(false);
    QObject::connect(&process, &QProcess::readChannelFinished, look_.get(), [output_ended] { *output_ended = true; });
    QObject::connect(look_.get(), &QTimer::timeout, &process, [&process, output_ended] {
        // Neither waits: both look once, and each tells what it saw as the watching would have.
        if (*output_ended)
            (void)process.waitForFinished(0);
        else
            (void)process.waitForReadyRead(0);
    });
    look_->start(1);
}

ExifToolReply ExifToolClient::finish()
{
    time_limit_ticks_.reset();
    look_.reset();
    const std::unique_ptr<QProcess> process = std::move(process_);
    const std::unique_ptr<ProcessGroup> group = std::move(group_);
    commands_.reset();
    // The reply is taken as it comes, so that one beyond the limit is stopped there. Waiting
    // reads standard error too, so a flood on it never stalls ExifTool.
    QByteArray output;
    for (;;) {
        output += process->readAllStandardOutput();
        if (output.size() > options_.reply_limit) {
            stop(*process, *group);
            throw ExifToolError(reply_too_large_description(options_.reply_limit).toStdString());
        }
        // Also true of a process that an event loop has already seen to its end.
        if (process->state() == QProcess::NotRunning)
            break;
        if (time_limit_.tick()) {
            stop(*process, *group);
            throw ExifToolTimeout(time_out_description(options_.time_limit).toStdString());
        }
        process->waitForReadyRead(static_cast<int>(time_limit_.until_next_tick().count()));
    }
    // Whatever ExifTool left running in its group goes with it.
    group->kill();
    if (process->exitStatus() == QProcess::CrashExit)
        throw ExifToolError(stopped_description(true).toStdString());
    error_head_.append(process->readAllStandardError());
    return { output, error_head_.error_line() };
}

void ExifToolClient::stop(QProcess &process, ProcessGroup &group)
{
    group.kill();
    process.waitForFinished();
}

} // namespace kestrova
