#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

class QProcess;

namespace kestrova {

class CommandStream;
class ProcessGroup;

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

} // namespace kestrova
