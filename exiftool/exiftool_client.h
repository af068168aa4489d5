#pragma once

#include "exiftool/exiftool_process.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QProcess;
class QTimer;

namespace kestrova {

class CommandStream;
class ProcessGroup;

// ExifTool ran but did not answer within the time limit.
class ExifToolTimeout : public ExifToolError {
public:
    using ExifToolError::ExifToolError;
};

struct ExifToolOptions {
    // No real file comes near this; only a file that never ends (such as /dev/zero) does. Time
    // in which this program or ExifTool is stopped does not count (RunningTimeLimit).
    std::chrono::milliseconds time_limit { 30'000 };
    // Far above the metadata of any real file (ExifTool leaves binary data out unless asked);
    // only an ExifTool that writes without end comes near it.
    qsizetype reply_limit = 256 * 1024 * 1024;
    // Arguments through an argument file on standard input (a CommandStream) rather than the
    // command line. On Windows always: its command line is in the system code page, which
    // cannot hold every file name. Elsewhere where the arguments are bytes that need not be
    // UTF-8.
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

// Every command's arguments as ExifTool is given them: the arguments common to all commands,
// then `arguments` (bytes: UTF-8 on Windows, the file system's elsewhere).
[[nodiscard]] QByteArrayList exiftool_command(const QByteArrayList &arguments);

// Runs ExifTool commands, one process per command, never through a shell. A command's
// process, and whatever it started, is finished and reaped before `finish` returns or throws,
// or else when the client is destroyed: nothing outlives it (see ProcessGroup).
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
    // replies. Throws ExifToolError when it cannot start, crashes, runs out of time or
    // replies beyond the limit; ExifToolTimeout when it runs out of time.
    [[nodiscard]] ExifToolReply execute(const QByteArrayList &arguments);

    // execute in two halves, so that other work can go on while ExifTool runs: `start`
    // throws when ExifTool cannot start, `finish` as execute does. The time limit runs from
    // `start`, but not while this program is kept from running.
    void start(const QByteArrayList &arguments);
    [[nodiscard]] ExifToolReply finish();

    // After `start`, for a caller whose event loop runs while ExifTool works: calls `ready` from
    // the event loop once `finish` would no longer wait, as ExifTool has ended, has replied
    // beyond the limit or has run out of time. It may be called more than once. ExifTool may
    // have been started before the thread had an event loop (before the application object, as
    // the viewer starts the file it opens with).
    void when_finished(const std::function<void()> &ready);

    // The program that runs: `executable` as found.
    [[nodiscard]] const QString &program() const { return program_; }

private:
    // Kills and reaps ExifTool, which is then given up on.
    static void stop(QProcess &process, ProcessGroup &group);
    void look_at_every_millisecond(QProcess &process);

    QString name_;
    QString program_;
    ExifToolOptions options_;
    // Declared in this order so that the group goes after its process.
    std::unique_ptr<ProcessGroup> group_;
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<CommandStream> commands_;
    ErrorHead error_head_;
    RunningTimeLimit time_limit_;
    std::unique_ptr<QTimer> time_limit_ticks_; // for when_finished
    // For when_finished, when nothing of the event loop watches the process: it started before
    // the thread had an event dispatcher.
    std::unique_ptr<QTimer> look_;
    bool watched_ = true;
};

} // namespace kestrova
