/*
 * Keeps one ExifTool running for a queue of commands and reports their outcomes by signal. send
 * queues a command, announces its marker to both output streams and writes it; what comes back is
 * cut into parts at the markers, and settle pairs the streams' oldest parts with the front of the
 * queue. Since only the front is reported, outcomes keep the order of sending even when a later
 * command fails first. The queue outlives the process: after a failure a fresh ExifTool is given
 * the commands that are left.
 */
#include "exiftool/exiftool_session.h"

#include "exiftool/command_stream.h"
#include "exiftool/exiftool_path.h"
#include "exiftool/exiftool_process.h"
#include "exiftool/process_group.h"

#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace kestrova {

void MarkedStream::reset() { *this = MarkedStream(); }

void MarkedStream::expect(const QByteArray &marker, qsizetype limit) { expected_.push_back({ marker, limit }); }

// Closes each part whose marker line is complete, then keeps what surely belongs to the part still
// open. A marker may be split between two calls, so the last bytes wait in pending_.
void MarkedStream::feed(QByteArrayView bytes)
{
    pending_ += bytes;
    while (!expected_.empty() && find_marker()) { }
    if (expected_.empty()) {
        pending_.clear(); // nothing was asked for
        return;
    }
    // Hold back what may be the start of the marker line.
    const qsizetype held = std::min(pending_.size(), expected_.front().marker.size() + 1);
    // With the 9-byte marker {ready41}, 10 bytes wait: the marker and a '\r' whose '\n' has not
    // come. Of 25 pending bytes, 15 are kept now.
    keep(QByteArrayView(pending_).first(pending_.size() - held));
    pending_.remove(0, pending_.size() - held);
}

bool MarkedStream::find_marker()
{
    const QByteArray &marker = expected_.front().marker;
    for (qsizetype at = pending_.indexOf(marker); at >= 0; at = pending_.indexOf(marker, at + 1)) {
        // At position 0 the byte before has already gone through keep, so only at_line_start_
        // still knows whether it ended a line.
        if (at == 0 ? !at_line_start_ : pending_.at(at - 1) != '\n')
            continue;
        const QByteArrayView rest = QByteArrayView(pending_).sliced(at + marker.size());
        const qsizetype line_end = rest.startsWith('\n') ? 1 : rest.startsWith("\r\n") ? 2 : 0;
        if (line_end == 0)
            continue;
        keep(QByteArrayView(pending_).first(at));
        parts_.push_back({ std::exchange(content_, {}), over_limit_ });
        pending_.remove(0, at + marker.size() + line_end);
        at_line_start_ = true;
        over_limit_ = false;
        expected_.pop_front();
        return true;
    }
    return false;
}

void MarkedStream::keep(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    at_line_start_ = bytes.back() == '\n';
    // With a limit of 10 and 8 bytes held, 5 more find room for 2: those are kept, 3 are dropped
    // and the part is marked. Reaching the limit exactly is not too long.
    const qsizetype room = std::max(expected_.front().limit - content_.size(), qsizetype(0));
    over_limit_ = over_limit_ || bytes.size() > room;
    content_ += bytes.first(std::min(room, bytes.size()));
}

MarkedStream::Part MarkedStream::take_part()
{
    Part part = std::move(parts_.front());
    parts_.pop_front();
    return part;
}

ExifToolSession::ExifToolSession(const QString &executable, ExifToolOptions options)
    : executable_(executable)
    , options_(options)
    , time_limit_(options.time_limit)
    // Random, so that no file can foresee the marker and write it into a message.
    , marker_number_(QRandomGenerator::global()->generate())
{
    time_limit_ticks_.setInterval(RunningTimeLimit::tick_interval);
    connect(&time_limit_ticks_, &QTimer::timeout, this, [this] {
        if (time_limit_.tick())
            fail_current_command(time_out_description(options_.time_limit));
    });
}

// An idle ExifTool is asked to end and gets up to two seconds to take the request and two more to
// exit. One with commands in flight is killed at once, and those commands get no signal.
ExifToolSession::~ExifToolSession()
{
    begin_ending();
    if (ending_) {
        (void)commands_->wait_for_written(QDeadlineTimer(2000));
        commands_->close();
        process_->waitForFinished(2000);
    }
    let_go_of_exiftool();
}

void ExifToolSession::begin_ending()
{
    if (ending_ || !process_ || process_->state() != QProcess::Running || !in_flight_.empty())
        return;
    ending_ = true;
    // From here on its end is expected, and exiftool_ended must not take it for a failure.
    process_->disconnect(this);
    commands_->write("-stay_open\nFalse\n");
    commands_->close();
}

CommandId ExifToolSession::send(const QByteArrayList &arguments)
{
    if (ending_) {
        // An ExifTool asked to end takes no more commands, though its state may still be Running.
        // Once it is dropped, the test below starts a fresh one.
        let_go_of_exiftool();
        ending_ = false;
    }
    Command command { ++last_id_, {}, {}, {}, false };
    const QByteArray number = QByteArray::number(++marker_number_);
    command.marker = "{ready" + number + '}';
    try {
        command.text = argument_file(
            exiftool_command(arguments) + QByteArrayList { "-echo4", command.marker, "-execute" + number });
    } catch (const ExifToolError &error) {
        // Arguments that cannot be put in an argument file fail this command alone. It is queued
        // all the same, so that its failure is reported in its turn.
        command.failure = QString::fromUtf8(error.what());
    }
    in_flight_.push_back(command);
    if (!command.failure) {
        if (process_ && process_->state() == QProcess::Running)
            write(in_flight_.back());
        else
            start_exiftool_for_commands();
    }
    // Not before send returns: the caller may well send the next command from its slot.
    QTimer::singleShot(0, this, &ExifToolSession::settle);
    return command.id;
}

void ExifToolSession::start_exiftool_for_commands()
{
    let_go_of_exiftool();
    // The markers expected of the old process would never come from the new one; write announces
    // them again below.
    output_.reset();
    errors_.reset();
    try {
        const QString program = resolve_program(executable_);
        process_ = new QProcess(this);
        group_ = std::make_unique<ProcessGroup>(*process_);
        commands_ = std::make_unique<CommandStream>();
        connect(process_, &QProcess::readyReadStandardOutput, this, &ExifToolSession::read_output);
        connect(process_, &QProcess::readyReadStandardError, this, [this] {
            errors_.feed(process_->readAllStandardError());
            settle();
        });
        connect(process_, &QProcess::finished, this, &ExifToolSession::exiftool_ended);
        // Only ahead of every other argument does ExifTool take -config.
        QStringList arguments;
        if (const std::optional<QString> config = fresh_state_config())
            arguments << QStringLiteral("-config") << *config;
        arguments << QStringLiteral("-stay_open") << QStringLiteral("True") << QStringLiteral("-@")
                  << QStringLiteral("-");
        start_exiftool(*process_, *group_, commands_.get(), executable_, program, arguments);
    } catch (const ExifToolError &error) {
        for (Command &command : in_flight_) {
            if (!command.failure) {
                command.failure = QString::fromUtf8(error.what());
                command.not_started = true;
            }
        }
        return;
    }
    for (const Command &command : in_flight_)
        if (!command.failure)
            write(command);
}

void ExifToolSession::write(const Command &command)
{
    // Before the command is written, since feed drops bytes that come while no marker is expected.
    // Both streams get the markers in the same order, which lets settle pair their parts.
    output_.expect(command.marker, options_.reply_limit);
    errors_.expect(command.marker, error_head_limit);
    commands_->write(command.text);
}

void ExifToolSession::read_output()
{
    output_.feed(process_->readAllStandardOutput());
    // An ExifTool that writes without end would take all memory.
    if (output_.over_limit())
        fail_current_command(reply_too_large_description(options_.reply_limit));
    else
        settle();
}

void ExifToolSession::settle()
{
    // A slot of these signals may send more commands, so the queue is looked at afresh each time.
    while (!in_flight_.empty()) {
        const CommandId id = in_flight_.front().id;
        if (const std::optional<QString> failure = in_flight_.front().failure) {
            const bool not_started = in_flight_.front().not_started;
            // Out of the queue before the signal, so that a slot sees in_flight() without it and
            // it cannot be reported twice.
            in_flight_.pop_front();
            if (not_started)
                emit could_not_start(id, *failure);
            else
                emit failed(id, *failure);
        } else if (output_.has_part() && errors_.has_part()) {
            in_flight_.pop_front();
            const MarkedStream::Part output = output_.take_part();
            const QString error_line = error_line_of(errors_.take_part().bytes);
            if (output.cut)
                emit failed(id, reply_too_large_description(options_.reply_limit));
            else
                emit answered(id, { output.bytes, error_line });
        } else {
            break;
        }
    }
    // The time limit runs for the command ExifTool works on, from when it starts on it.
    if (in_flight_.empty()) {
        time_limit_ticks_.stop();
        timed_.reset();
    } else if (in_flight_.front().id != timed_) {
        // settle runs whenever output arrives; comparing ids keeps that from starting the limit
        // anew for the same command.
        timed_ = in_flight_.front().id;
        time_limit_.start(process_ ? process_->processId() : 0);
        time_limit_ticks_.start();
    }
}

void ExifToolSession::exiftool_ended()
{
    fail_current_command(stopped_description(process_->exitStatus() == QProcess::CrashExit));
}

// Gives the description to the oldest command that has not failed. With 5, 6 and 7 in flight, 5
// fails and 6 and 7 are written to a fresh ExifTool under their old ids and markers; with 5 alone,
// the next send starts one.
void ExifToolSession::fail_current_command(const QString &description)
{
    let_go_of_exiftool();
    const auto not_failed = [](const Command &command) { return !command.failure; };
    const auto current = std::find_if(in_flight_.begin(), in_flight_.end(), not_failed);
    if (current != in_flight_.end()) {
        current->failure = description;
        if (std::any_of(current, in_flight_.end(), not_failed))
            start_exiftool_for_commands();
    }
    settle();
}

void ExifToolSession::let_go_of_exiftool()
{
    if (!process_)
        return;
    // First, so that killing the process and waiting for it does not lead back in here through
    // finished and exiftool_ended.
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
        group_->kill();
        process_->waitForFinished();
    }
    // Perhaps called from one of the process's own signals, so it goes once that has returned.
    process_->deleteLater();
    process_ = nullptr;
    group_.reset(); // and with it whatever ExifTool left running in its group
    commands_.reset();
}

} // namespace kestrova
