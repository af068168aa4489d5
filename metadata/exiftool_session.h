#pragma once

#include "exiftool_client.h"

#include <QByteArrayList>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>

class QProcess;

namespace kestrova {

class ProcessGroup;

// One of ExifTool's output streams, cut into the parts of successive commands: each command's
// part ends with a marker line (which may end in CR LF, as text written on Windows does), and
// of each part at most a limit is kept.
class MarkedStream {
public:
    // Forgets everything: a fresh ExifTool.
    void reset();
    // The next command's part ends with the line `marker`.
    void expect(const QByteArray &marker, qsizetype limit);
    void feed(const QByteArray &bytes);
    [[nodiscard]] bool has_part() const { return !parts_.empty(); }
    // The oldest whole part not yet taken.
    [[nodiscard]] QByteArray take_part();

private:
    bool find_marker();
    void keep(QByteArrayView bytes);

    struct Expected {
        QByteArray marker;
        qsizetype limit;
    };
    std::deque<Expected> expected_;
    std::deque<QByteArray> parts_;
    QByteArray content_;
    QByteArray pending_; // not yet part of content_: may hold the marker line
    bool at_line_start_ = true;
};

// One ExifTool for many commands, in its stay-open mode. The conversation:
//   ExifTool runs as `exiftool -stay_open True -@ -` and reads its arguments from standard
//   input, one per line (argument_file). A command is the common arguments (on Windows also
//   -charset filename=utf8), the command's own, "-echo4" "{readyN}" and "-execute<N>", with N
//   a number fresh for each command. ExifTool answers on standard output with the reply and
//   then the line {readyN}; after its own messages for the command it writes the same line
//   to standard error (-echo4), so each command's messages stay apart. A command is answered
//   once both lines have come. "-stay_open" "False" ends ExifTool.
// Commands may be sent before the earlier ones are answered: ExifTool then starts on the next
// without waiting for this program, and answers in order. A command that outlasts the time
// limit, or during which ExifTool ends, fails alone: that ExifTool is killed with whatever it
// started, and a fresh one takes the commands after it.
class ExifToolSession : public QObject {
    Q_OBJECT

public:
    explicit ExifToolSession(const QString &executable, ExifToolOptions options = {});
    ~ExifToolSession() override;

    // Sends a command: its arguments after the common ones, as bytes for the argument file.
    // For each command, in the order sent, exactly one of `answered` and `failed` follows,
    // never before `send` returns.
    void send(const QByteArrayList &arguments);
    // Commands sent and not yet answered.
    [[nodiscard]] std::size_t in_flight() const { return in_flight_.size(); }

signals:
    void answered(const kestrova::ExifToolReply &reply);
    void failed(const QString &description);

private:
    struct Command {
        QByteArray text; // for the argument file
        QByteArray marker;
        QString failure; // set once it has failed, before it is answered
    };

    void start_exiftool_for_commands();
    void write(const Command &command);
    void settle();
    void exiftool_ended();
    void time_out();
    void fail_current_command(const QString &description);
    void let_go_of_exiftool();

    QString executable_;
    ExifToolOptions options_;
    QProcess *process_ = nullptr; // a child of this session
    std::unique_ptr<ProcessGroup> group_;
    std::deque<Command> in_flight_;
    QTimer time_limit_;
    QByteArray timed_marker_; // the command the time limit runs for
    MarkedStream output_;
    MarkedStream errors_;
    quint32 number_;
};

} // namespace kestrova
