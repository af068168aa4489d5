#pragma once

#include <QProcess>
#include <QString>

#include <optional>

#include <memory>

namespace kestrova {

// A child process and every process it starts, taken as one: killed together, so that the
// real ExifTool behind a wrapper script goes as well, and ended with this program however it
// ends. On Windows the job object that holds them sees to that; the child is made inside it, and
// nothing else that this program starts is ever in a job of its own that dies with it. On POSIX the child leads a
// process group of its own, which also holds a watchdog: a small process that waits for this
// program's end (on a pipe that only this program can write to) and then kills the group. On
// Linux the child also gets the parent-death signal, which would reach only the child itself,
// not what a wrapper started.
class ProcessGroup {
public:
    // Prepares `process`: call before it is started, and `started` once it runs.
    explicit ProcessGroup(QProcess &process);
    // Ends whatever is left of the group.
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup &) = delete;
    ProcessGroup &operator=(const ProcessGroup &) = delete;

    void started();
    // Kills every process of the group. The caller still reaps the child (waitForFinished).
    void kill();

private:
    QProcess &process_;
#if defined(Q_OS_WIN)
    void *job_; // a HANDLE
    Q_PROCESS_INFORMATION *information_ = nullptr; // of a child started suspended, until it runs
    bool in_job_ = false;
    struct CreationInJob; // what CreateProcess takes to make the child inside its job
    std::unique_ptr<CreationInJob> creation_;
#else
    qint64 group_id_ = 0;
#endif
};

#if !defined(Q_OS_WIN)
// Kills every group of this program that has not ended yet. Safe to call in a signal handler.
void kill_every_process_group() noexcept;

// Why `count` more file descriptors cannot be opened now, in the system's words ("Too many
// open files"); nothing when they can.
[[nodiscard]] std::optional<QString> descriptor_shortage(int count);
#endif

} // namespace kestrova
