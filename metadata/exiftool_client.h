#pragma once

#include "exiftool_process.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <stdexcept>

class QProcess;

namespace kestrova {

class ProcessGroup;

class ExifToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ExifToolOptions {
    // No real file comes near this; only a file that never ends (such as /dev/zero) does.
    std::chrono::milliseconds time_limit { 30'000 };
    // Windows hands command-line arguments over in the system code page, which cannot hold
    // every file name; an argument file read from standard input is UTF-8.
#if defined(Q_OS_WIN)
    bool arguments_through_stdin = true;
#else
    bool arguments_through_stdin = false;
#endif
};

struct ExifToolReply {
    QByteArray output; // standard output: the reply
    QString error_line; // ExifTool's own error message from standard error, if it gave one
};

// Runs ExifTool commands, one process per command, never through a shell. Every command
// gets the common arguments first. A command's process, and whatever it started, is finished
// and reaped before `finish` returns or throws, or else when the client is destroyed: nothing
// outlives it (see ProcessGroup).
class ExifToolClient {
public:
    // Throws ExifToolError when `executable` (a path, or a bare name to look up on PATH)
    // cannot be run.
    explicit ExifToolClient(const QString &executable, ExifToolOptions options = {});
    ~ExifToolClient();

    ExifToolClient(const ExifToolClient &) = delete;
    ExifToolClient &operator=(const ExifToolClient &) = delete;

    // Runs one command and returns its reply once ExifTool has ended. ExifTool's exit code
    // is not a failure by itself: it exits with 1 for a file it cannot read and still
    // replies. Throws ExifToolError when it cannot start, crashes or runs out of time.
    [[nodiscard]] ExifToolReply execute(const QStringList &arguments);

    // execute in two halves, so that other work can go on while ExifTool runs: `start`
    // throws when ExifTool cannot start, `finish` as execute does. The time limit runs from
    // `start`.
    void start(const QStringList &arguments);
    [[nodiscard]] ExifToolReply finish();

    [[nodiscard]] static QStringList common_arguments();

private:
    QString name_;
    QString program_;
    ExifToolOptions options_;
    // Declared in this order so that the group goes after its process.
    std::unique_ptr<ProcessGroup> group_;
    std::unique_ptr<QProcess> process_;
    ErrorHead error_head_;
    QDeadlineTimer deadline_;
};

} // namespace kestrova
