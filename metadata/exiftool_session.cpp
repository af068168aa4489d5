/*
 * Keeps one ExifTool process open, writes commands to its standard input and hands back the
 * results as signals. Each command carries a numbered marker that ends its part on both standard
 * output and standard error, and a MarkedStream per stream cuts the bytes at those markers.
 * Commands wait in in_flight_ in the order sent, and settle reports from its front, so results
 * keep that order. When ExifTool ends or runs out of time, the command it was on fails and the
 * rest go to a new process.
 */
#include "exiftool_session.h"

#include "argument_file.h"
#include "exiftool_process.h"
#include "process_group.h"

#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>
#include <utility>

namespace kestrova {
namespace {

QByteArrayList command_prefix()
{
    QByteArrayList prefix;
#if defined(Q_OS_WIN)
    // Paths come as UTF-8; without this ExifTool would take them in the system code page.
    prefix << "-charset"
           << "filename=utf8";
#endif
    for (const QString &argument : ExifToolClient::common_arguments())
        prefix.append(argument.toUtf8());
    return prefix;
}

} // namespace

void MarkedStream::reset()
{
    expected_.clear();
    parts_.clear();
    content_.clear();
    pending_.clear();
    at_line_start_ = true;
}

// Markers are searched for one at a time from the front, so they must be added in the order the
// commands are written.
void MarkedStream::expect(const QByteArray &marker, qsizetype limit) { expected_.push_back({ marker, limit }); }

void MarkedStream::feed(const QByteArray &bytes)
{
    pending_ += bytes;
    while (!expected_.empty() && find_marker()) { }
    if (expected_.empty()) {
        pending_.clear(); // nothing was asked for
        return;
    }
    // Hold back what may be the start of the marker line.
    const qsizetype held = std::min(pending_.size(), expected_.front().marker.size() + 1);
    // For the marker {ready7}, 8 bytes, up to 9 stay back: enough for the whole marker and a
    // carriage return whose line feed has not come yet.
    keep(QByteArrayView(pending_).first(pending_.size() - held));
    pending_.remove(0, pending_.size() - held);
}

bool MarkedStream::find_marker()
{
    const QByteArray &marker = expected_.front().marker;
    // Only a whole line counts: a file name in a message may hold the marker's text.
    for (qsizetype at = pending_.indexOf(marker); at >= 0; at = pending_.indexOf(marker, at + 1)) {
        // At position 0 the byte before has already gone through keep, so at_line_start_ remembers
        // whether it was a line feed.
        if (at == 0 ? !at_line_start_ : pending_.at(at - 1) != '\n')
            continue;
        const QByteArrayView rest = QByteArrayView(pending_).sliced(at + marker.size());
        const qsizetype line_end = rest.startsWith('\n') ? 1 : rest.startsWith("\r\n") ? 2 : 0;
        // Either other text follows the marker or its line end is still to come; in the latter
        // case the marker stays in pending_ for the next feed.
        if (line_end == 0)
            continue;
        keep(QByteArrayView(pending_).first(at));
        parts_.push_back(std::exchange(content_, {}));
        pending_.remove(0, at + marker.size() + line_end);
        at_line_start_ = true;
        // Popped last, because marker refers into this entry and keep reads its limit.
        expected_.pop_front();
        return true;
    }
    return false;
}

void MarkedStream::keep(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // Set from all the bytes, even those dropped below for being over the limit, or the next
    // marker could be misjudged. With limit 10 and 8 bytes held, 5 more add only 2.
    at_line_start_ = bytes.back() == '\n';
    const qsizetype room = std::max(expected_.front().limit - content_.size(), qsizetype(0));
    content_ += bytes.first(std::min(room, bytes.size()));
}

// Needs a finished part, so ask has_part first.
QByteArray MarkedStream::take_part()
{
    QByteArray part = std::move(parts_.front());
    parts_.pop_front();
    return part;
}

ExifToolSession::ExifToolSession(const QString &executable, ExifToolOptions options)
    : executable_(executable)
    , options_(options)
    // Random, so that no file can foresee the marker and write it into a message.
    , number_(QRandomGenerator::global()->generate())
{
    time_limit_.setSingleShot(true);
    time_limit_.setInterval(options_.time_limit);
    connect(&time_limit_, &QTimer::timeout, this, &ExifToolSession::time_out);
}

ExifToolSession::~ExifToolSession()
{
    // An idle ExifTool is asked to end and gets two seconds before it is killed; one with commands
    // in flight is killed at once, and those commands get no signal.
    if (process_ && process_->state() == QProcess::Running && in_flight_.empty()) {
        process_->disconnect(this);
        process_->write("-stay_open\nFalse\n");
        process_->closeWriteChannel();
        process_->waitForFinished(2000);
    }
    let_go_of_exiftool();
}

void ExifToolSession::send(const QByteArrayList &arguments)
{
    Command command;
    const QByteArray number = QByteArray::number(++number_);
    // ExifTool answers -execute7 with {ready7} on standard output by itself; -echo4 makes it print
    // the same line on standard error once the command is done.
    command.marker = "{ready" + number + '}';
    try {
        command.text = argument_file(
            command_prefix() + arguments + QByteArrayList { "-echo4", command.marker, "-execute" + number });
    } catch (const ExifToolError &error) {
        command.failure = QString::fromUtf8(error.what());
    }
    // Queued even when it has already failed, so that its failure is reported in its turn, and
    // before any start, which writes the whole queue.
    in_flight_.push_back(command);
    if (command.failure.isEmpty()) {
        if (process_ && process_->state() == QProcess::Running)
            write(in_flight_.back());
        else
            start_exiftool_for_commands();
    }
    // Not before send returns: the caller may well send the next command from its slot.
    QTimer::singleShot(0, this, &ExifToolSession::settle);
}

void ExifToolSession::start_exiftool_for_commands()
{
    let_go_of_exiftool();
    // What is left of the old process's output and markers must not mix with the new one's.
    output_.reset();
    errors_.reset();
    try {
        const QString program = resolve_program(executable_);
        process_ = new QProcess(this);
        group_ = std::make_unique<ProcessGroup>(*process_);
        connect(process_, &QProcess::readyReadStandardOutput, this, [this] {
            output_.feed(process_->readAllStandardOutput());
            settle();
        });
        connect(process_, &QProcess::readyReadStandardError, this, [this] {
            errors_.feed(process_->readAllStandardError());
            settle();
        });
        connect(process_, &QProcess::finished, this, &ExifToolSession::exiftool_ended);
        start_exiftool(*process_, *group_, executable_, program,
            { QStringLiteral("-stay_open"), QStringLiteral("True"), QStringLiteral("-@"), QStringLiteral("-") });
    } catch (const ExifToolError &error) {
        // No process means no command can run, so all that wait fail alike. Reporting them is left
        // to the settle that follows in either caller.
        for (Command &command : in_flight_)
            if (command.failure.isEmpty())
                command.failure = QString::fromUtf8(error.what());
        return;
    }
    for (const Command &command : in_flight_)
        if (command.failure.isEmpty())
            write(command);
}

void ExifToolSession::write(const Command &command)
{
    // Both streams learn the marker before the command goes out. Replies are kept whole, but error
    // text only up to error_head_limit.
    output_.expect(command.marker, std::numeric_limits<qsizetype>::max());
    errors_.expect(command.marker, error_head_limit);
    process_->write(command.text);
}

void ExifToolSession::settle()
{
    // A slot of these signals may send more commands, so the queue is looked at afresh each time.
    while (!in_flight_.empty()) {
        if (!in_flight_.front().failure.isEmpty()) {
            const QString description = in_flight_.front().failure;
            // Taken off the queue before the signal, so that a slot which sends again finds the
            // queue already up to date.
            in_flight_.pop_front();
            // The two streams arrive independently, so a command is done only when both have
            // reached its marker.
            emit failed(description);
        } else if (output_.has_part() && errors_.has_part()) {
            in_flight_.pop_front();
            const ExifToolReply reply { output_.take_part(), error_line_of(errors_.take_part()) };
            emit answered(reply);
        } else {
            break;
        }
    }
    // The time limit runs for the command ExifTool works on, from when it starts on it.
    if (in_flight_.empty()) {
        // settle runs for each chunk that arrives; comparing markers keeps a long reply from
        // restarting its own clock.
        time_limit_.stop();
        timed_marker_.clear();
    } else if (in_flight_.front().marker != timed_marker_) {
        timed_marker_ = in_flight_.front().marker;
        time_limit_.start();
    }
}

void ExifToolSession::exiftool_ended()
{
    fail_current_command(process_->exitStatus() == QProcess::CrashExit
            ? QStringLiteral("ExifTool stopped before it finished its reply (it crashed or was killed)")
            : QStringLiteral("ExifTool stopped before it finished its reply"));
}

void ExifToolSession::time_out()
{
    fail_current_command(QStringLiteral("ExifTool did not answer within %1 seconds")
                             .arg(static_cast<double>(options_.time_limit.count()) / 1000.0));
}

void ExifToolSession::fail_current_command(const QString &description)
{
    let_go_of_exiftool();
    // Replies come in order, so the first command without a failure is the one ExifTool was on. If
    // 5, 6 and 7 wait and 5 times out, 5 fails and a new process gets 6 and 7. With none waiting,
    // the next send starts ExifTool again.
    const auto current = std::find_if(
        in_flight_.begin(), in_flight_.end(), [](const Command &command) { return command.failure.isEmpty(); });
    if (current != in_flight_.end()) {
        // Marked before the restart, which would otherwise write the same command again.
        current->failure = description;
        if (std::any_of(current, in_flight_.end(), [](const Command &command) { return command.failure.isEmpty(); }))
            start_exiftool_for_commands();
    }
    settle();
}

void ExifToolSession::let_go_of_exiftool()
{
    if (!process_)
        return;
    // Disconnected first, or the kill below would come back through exiftool_ended and fail
    // another command.
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
        group_->kill();
        process_->waitForFinished();
    }
    // Perhaps called from one of the process's own signals, so it goes once that has returned.
    process_->deleteLater();
    process_ = nullptr;
    group_.reset();
}

} // namespace kestrova
