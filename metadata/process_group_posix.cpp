#include "process_group.h"

#include <QProcess>

#include <array>
#include <atomic>
#include <csignal>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <sys/prctl.h>
#endif

namespace kestrova {
namespace {

// The groups a signal handler must kill: lock-free slots, as a handler may take no lock.
std::array<std::atomic<pid_t>, 128> live_groups {};

void remember(pid_t group)
{
    for (auto &slot : live_groups) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            return;
    }
}

void forget(pid_t group)
{
    for (auto &slot : live_groups) {
        pid_t expected = group;
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

} // namespace

ProcessGroup::ProcessGroup(QProcess &process)
    : process_(process)
{
    // Runs in the child between fork and exec, so only async-signal-safe calls.
    process.setChildProcessModifier([parent = ::getpid()] {
        ::setpgid(0, 0);
#if defined(Q_OS_LINUX)
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the parent died before the signal was asked for
            ::_exit(127);
#else
        (void)parent;
#endif
    });
}

ProcessGroup::~ProcessGroup()
{
    if (group_id_ != 0)
        forget(static_cast<pid_t>(group_id_));
}

void ProcessGroup::started()
{
    group_id_ = process_.processId();
    if (group_id_ != 0)
        remember(static_cast<pid_t>(group_id_));
}

void ProcessGroup::kill()
{
    if (group_id_ != 0)
        ::kill(-static_cast<pid_t>(group_id_), SIGKILL);
    process_.kill();
}

void kill_every_process_group() noexcept
{
    for (auto &slot : live_groups) {
        const pid_t group = slot.load();
        if (group != 0)
            ::kill(-group, SIGKILL);
    }
}

} // namespace kestrova
