#pragma once

#include "exiftool/exiftool_client.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

class QProcess;

namespace kestrova {

class CommandStream;
class ProcessGroup;

// One of ExifTool's output streams in its stay-open mode, cut into the parts of successive
// commands: each command's part ends with a marker line, which may end in CR LF, as text
// written on Windows does. Only a whole line counts as the marker: a file name in a message
// may hold its text. Of each part at most a limit is kept; the rest is dropped as it comes.
class MarkedStream {
public:
    struct Part {
        QByteArray bytes;
        bool cut = false; // it was longer than its limit
        bool operator==(const Part &) const = default;
    };

    // Forgets everything: a fresh ExifTool.
    void reset();
    // The next command's part ends with the line `marker`.
    void expect(const QByteArray &marker, qsizetype limit);
    void feed(QByteArrayView bytes);
    [[nodiscard]] bool has_part() const { return !parts_.empty(); }
    // The oldest whole part not yet taken.
    [[nodiscard]] Part take_part();
    // Whether the part being read now has grown beyond its limit.
    [[nodiscard]] bool over_limit() const { return over_limit_; }

private:
    bool find_marker();
    void keep(QByteArrayView bytes);

    struct Expected {
        QByteArray marker;
        qsizetype limit;
    };
    std::deque<Expected> expected_;
    std::deque<Part> parts_;
    QByteArray content_;
    QByteArray pending_; // not yet part of content_: may hold the start of the marker line
    bool at_line_start_ = true;
    bool over_limit_ = false;
};

// Tells a session's commands apart: fresh for each command of a session.
using CommandId = quint64;

// One ExifTool for many commands, in its stay-open mode. The conversation:
//   ExifTool runs as `exiftool -config CONFIG -stay_open True -@ -`, where CONFIG
//   (fresh_state_config) has it read each file from the state a fresh ExifTool starts in, and
//   reads its arguments from standard input (a CommandStream), one per line (argument_file). A command is
//   exiftool_command's arguments, "-echo4" "{readyN}" and "-execute<N>", with N a number fresh for each command.
//   ExifTool answers on standard output with the reply and then the line {readyN}; after its own messages for the
//   command it writes the same line to standard error
//   (-echo4), so each command's messages stay apart. A command is answered once both lines
//   have come.
//   "-stay_open" "False" ends ExifTool.
// Commands may be sent before the earlier ones are answered: ExifTool then starts on the next
// without waiting for this program, and answers in order. A command that outlasts the time
// limit, whose reply outgrows the limit, or during which ExifTool ends, fails alone: that
// ExifTool is killed with whatever it started, and a fresh one takes the commands after it.
class ExifToolSession : public QObject {
    Q_OBJECT

public:
    explicit ExifToolSession(const QString &executable, ExifToolOptions options = {});
    ~ExifToolSession() override;

    // Sends a command: its arguments as for exiftool_command. For each command, in the order
    // sent, exactly one of `answered`, `failed` and `could_not_start` follows with its id, never
    // before `send` returns.
    CommandId send(const QByteArrayList &arguments);
    // Commands sent and not yet answered.
    [[nodiscard]] std::size_t in_flight() const { return in_flight_.size(); }
    // Asks an ExifTool that has no command in flight to end, without waiting for it, so that
    // several end side by side; destroying the session waits for the end, and a command sent
    // afterwards goes to a fresh ExifTool.
    void begin_ending();

signals:
    void answered(kestrova::CommandId id, const kestrova::ExifToolReply &reply);
    void failed(kestrova::CommandId id, const QString &description);
    // The command never reached ExifTool, which could not be started (to send again is to try
    // again).
    void could_not_start(kestrova::CommandId id, const QString &description);

private:
    struct Command {
        CommandId id;
        QByteArray text; // for the argument file
        QByteArray marker;
        std::optional<QString> failure; // once it has failed, before it is answered
        bool not_started = false; // the failure: ExifTool could not be started for it
    };

    void start_exiftool_for_commands();
    void write(const Command &command);
    void read_output();
    void settle();
    void exiftool_ended();
    void fail_current_command(const QString &description);
    void let_go_of_exiftool();

    QString executable_;
    ExifToolOptions options_;
    QProcess *process_ = nullptr; // a child of this session
    std::unique_ptr<ProcessGroup> group_;
    std::unique_ptr<CommandStream> commands_; // ExifTool's standard input
    std::deque<Command> in_flight_;
    RunningTimeLimit time_limit_;
    QTimer time_limit_ticks_;
    std::optional<CommandId> timed_; // the command the time limit runs for
    MarkedStream output_;
    MarkedStream errors_;
    CommandId last_id_ = 0;
    quint32 marker_number_;
    bool ending_ = false; // asked to end, by begin_ending
};

} // namespace kestrova
