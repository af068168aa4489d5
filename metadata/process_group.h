#pragma once

#include <QProcess>

namespace kestrova {

// A child process and every process it starts, taken as one: they die with this program
// (on Linux by the parent-death signal, on Windows with the job object that holds them) and
// are killed together, so that the real ExifTool behind a wrapper script goes as well.
class ProcessGroup {
public:
    // Prepares `process`: call before it is started, and `started` once it runs.
    explicit ProcessGroup(QProcess &process);
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup &) = delete;
    ProcessGroup &operator=(const ProcessGroup &) = delete;

    void started();
    // Kills every process of the group. The caller still reaps the child (waitForFinished).
    void kill();

private:
    QProcess &process_;
#if defined(Q_OS_WIN)
    void *job_ = nullptr; // a HANDLE
    Q_PROCESS_INFORMATION *information_ = nullptr;
    bool in_job_ = false;
#else
    qint64 group_id_ = 0;
#endif
};

#if !defined(Q_OS_WIN)
// Kills every group of this program whose child has not been reaped yet. Safe to call in a
// signal handler.
void kill_every_process_group() noexcept;
#endif

} // namespace kestrova
