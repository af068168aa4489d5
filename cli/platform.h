#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <cstdio>
#include <memory>
#include <optional>

class QIODevice;

namespace kestrova {

// What kestrova-dump needs of the system, one file per kind of system (platform_posix.cpp,
// platform_windows.cpp), beside what it shares with the viewer (exiftool/file_path.h). Paths are
// as program_arguments gives them.

// The program's arguments after its name, as the bytes to hand ExifTool: on POSIX exactly as
// they came in argv; on Windows taken from the wide command line and written as UTF-8, since
// argv there is in the ANSI code page, which cannot hold every file name.
[[nodiscard]] QByteArrayList program_arguments(int argc, char *argv[]);

// Readies the process before anything else runs. On POSIX a write to a pipe whose reader has
// gone fails with EPIPE instead of killing the program, and a closed standard stream is
// reopened on /dev/null for reading, so that writing to it still fails and no pipe takes its
// number; on Windows standard output is made binary, so that a line feed stays one byte.
void prepare_process();

[[nodiscard]] bool is_terminal(std::FILE *stream);

// Standard output (1) or standard error (2), open for writing kestrova-dump's text, UTF-8,
// unbuffered. On Windows a console is written to in UTF-16 (WriteConsoleW): it would show UTF-8
// bytes in its own code page (437, 850, ...); a file or a pipe gets the UTF-8 bytes.
[[nodiscard]] std::unique_ptr<QIODevice> open_standard_stream(int descriptor);

// The reason with which a write to a pipe whose reader has gone (head(1) has read enough) fails
// on the devices of open_standard_stream: EPIPE's on POSIX. Windows says ERROR_NO_DATA (which
// its C library turns into EINVAL), ERROR_BROKEN_PIPE, or under Wine ERROR_PIPE_NOT_CONNECTED;
// each gives ERROR_NO_DATA's.
[[nodiscard]] QString reader_gone_reason();

// The paths that `argument` stands for when its last component holds '*' or '?', which only
// Windows leaves to the program (its shells expand nothing): the names that FindFirstFileExW
// matches, in the system's order, each behind the argument's folder part; `problem` says why
// there are none. Nothing when there is no such pattern, which is always so on POSIX, where the
// shell has expanded it (or the user quoted it, and means the name).
struct WildcardMatches {
    QByteArrayList paths;
    QString problem;
};
[[nodiscard]] std::optional<WildcardMatches> wildcard_matches(const QByteArray &argument);

// On POSIX, SIGINT, SIGTERM and SIGHUP kill every ExifTool first, blank the status line (see
// note_status_line) and then end the program as before; a signal that was ignored when the
// program started (nohup) stays ignored. On Windows the job objects end every ExifTool with the
// program, and Ctrl+C, Ctrl+Break and closing the console blank the status line before it ends.
void stop_exiftool_on_termination_signals();

// How many columns of standard error's last line the status line covers now (0: none), for
// the handlers of stop_exiftool_on_termination_signals.
void note_status_line(qsizetype width);

} // namespace kestrova
