#include "exiftool/process_group.h"

#include <QProcess>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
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

// The read end of a pipe whose write end this program keeps open, unwritten, for its whole
// life and hands to no program it runs: a read from it ends when this program does, however.
int end_of_program_pipe()
{
    static const int read_end = [] {
        int ends[2];
        if (::pipe(ends) != 0)
            return -1;
        ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
        return ends[0];
    }();
    return read_end;
}

// Closes every descriptor from `first` on.
void close_from(int first) noexcept
{
#if defined(Q_OS_LINUX)
    ::close_range(static_cast<unsigned>(first), ~0U, 0);
#else
    for (int fd = first; fd < 4096; ++fd)
        ::close(fd);
#endif
}

// Runs in the child, in its new group, before exec. Forks the watchdog, which keeps only the
// pipe's read end (the pipes to ExifTool among the rest would hold them open, and Qt waits for
// one of them to close at exec), waits for this program's end and then kills its group.
void start_watchdog(int end_of_program) noexcept
{
    if (end_of_program < 0 || ::fork() != 0)
        return; // the child, which goes on to exec; or no watchdog could be made
    ::dup2(end_of_program, STDIN_FILENO);
    close_from(STDIN_FILENO + 1);
#if defined(Q_OS_LINUX)
    ::prctl(PR_SET_NAME, "exiftool-watch");
#endif
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) == -1 && errno == EINTR) { }
    ::kill(0, SIGKILL);
    ::_exit(0);
}

} // namespace

ProcessGroup::ProcessGroup(QProcess &process)
    : process_(process)
{
    // Runs in the child between fork and exec, so only async-signal-safe calls.
    process.setChildProcessModifier([parent = ::getpid(), end_of_program = end_of_program_pipe()] {
        ::setpgid(0, 0);
#if defined(Q_OS_LINUX)
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the parent died before the signal was asked for
            ::_exit(127);
#else
        (void)parent;
#endif
        start_watchdog(end_of_program);
    });
}

ProcessGroup::~ProcessGroup()
{
    if (group_id_ == 0)
        return;
    // The watchdog keeps the group, and so its number, alive until this kill.
    ::kill(-static_cast<pid_t>(group_id_), SIGKILL);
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

std::optional<QString> descriptor_shortage(int count)
{
    std::vector<int> taken;
    std::optional<QString> shortage;
    while (static_cast<int>(taken.size()) < count) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE)
                shortage = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        taken.push_back(fd);
    }
    for (const int fd : taken)
        ::close(fd);
    return shortage;
}

} // namespace kestrova
