#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <stdexcept>

class QProcess;

namespace kestrova {

class CommandStream;
class ProcessGroup;

// What the one-command client and the stay-open session share of running an ExifTool process:
// the error a failure throws, finding and starting the program, the argument file it reads its
// arguments from, the time limit that counts only running time, and the head of its standard
// error.

// Why ExifTool could not be run or did not answer: the description that the error row shows
// after "Failed to extract metadata: ".
class ExifToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program to run for `executable` (a path, or a bare name looked up on PATH). Throws
// ExifToolError, naming `executable`, when there is none that could run.
[[nodiscard]] QString resolve_program(const QString &executable);

// Starts `program` with `arguments` in `group` and waits until it runs. Its standard input is
// `commands` or, without, the null device. Throws ExifToolError when it cannot start, naming
// `executable` as the user gave it.
void start_exiftool(QProcess &process, ProcessGroup &group, CommandStream *commands, const QString &executable,
    const QString &program, const QStringList &arguments);

// Why a command failed, in the same words whichever way ExifTool was run.
[[nodiscard]] QString time_out_description(std::chrono::milliseconds limit);
[[nodiscard]] QString stopped_description(bool crashed);
[[nodiscard]] QString reply_too_large_description(qsizetype limit);

// ExifTool's own message in the head of its standard error: its first "Error:" line, else its
// first line, on one line and not too long; empty when it wrote nothing.
[[nodiscard]] QString error_line_of(const QByteArray &standard_error);

// How much of a command's standard error is kept: enough for ExifTool's "Error:" line,
// however much it writes. The rest is dropped as it arrives.
inline constexpr qsizetype error_head_limit = 64 * 1024;

// The head of what a process writes to standard error.
class ErrorHead {
public:
    void append(const QByteArray &bytes);
    void clear() { head_.clear(); }
    [[nodiscard]] QString error_line() const { return error_line_of(head_); }

private:
    QByteArray head_;
};

// ExifTool's argument file (-@): one argument per line, its bytes passed as they are. Lines
// lose leading blanks and trailing line breaks, and lines starting with '#' are comments, so
// an argument that would be changed so is written as a "#[CSTR]" line with C escapes instead;
// ExifTool 12.57 garbles '$' and '@' in such a line, so an argument that needs one and holds
// either is refused. Throws ExifToolError for it.
[[nodiscard]] QByteArray argument_file(const QByteArrayList &arguments);

// A time limit for ExifTool that counts only the time in which both this program and ExifTool
// run: a program stopped for a while (Ctrl+Z, SIGSTOP) has not used up ExifTool's time, nor has
// an ExifTool that was stopped itself. It counts in short ticks of the monotonic clock. A gap
// between two ticks much longer than a tick means this program did not run (it was stopped, or
// held up in a write to a full pipe), and is not counted; nor is a tick during which ExifTool's
// process is stopped (process_is_stopped).
class RunningTimeLimit {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // How often `tick` is to be called while the limit runs.
    static constexpr std::chrono::milliseconds tick_interval { 100 };
    // A gap between two ticks longer than this is time this program did not run.
    static constexpr std::chrono::milliseconds longest_gap { 1000 };

    explicit RunningTimeLimit(std::chrono::milliseconds limit, Clock clock = std::chrono::steady_clock::now);

    // Starts counting from nothing, for ExifTool's process `pid` (0 for none to look at).
    void start(qint64 pid);
    // Counts the time since the last tick (or the start); whether the limit is used up.
    bool tick();
    [[nodiscard]] bool expired() const { return counted_ >= limit_; }
    // How long to wait for ExifTool at most before the next tick.
    [[nodiscard]] std::chrono::milliseconds until_next_tick() const;

private:
    std::chrono::milliseconds limit_;
    Clock clock_;
    qint64 pid_ = 0;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration counted_ {};
    std::chrono::steady_clock::duration uncounted_ {}; // since ExifTool's state was last looked at
};

// Whether the process `pid` is stopped (by SIGSTOP, SIGTSTP or a debugger): on Linux its state in
// /proc. Elsewhere never: on Windows a process whose every thread is suspended is rare, and
// waiting for one ends with the time limit as for a hang.
[[nodiscard]] bool process_is_stopped(qint64 pid);

} // namespace kestrova
