#include "exiftool/running_time_limit.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <utility>

namespace kestrova {

using namespace std::chrono;

RunningTimeLimit::RunningTimeLimit(milliseconds limit, Clock clock)
    : limit_(limit)
    , clock_(std::move(clock))
{
}

void RunningTimeLimit::start(qint64 pid)
{
    pid_ = pid;
    last_ = clock_();
    counted_ = {};
    uncounted_ = {};
}

bool RunningTimeLimit::tick()
{
    const steady_clock::time_point now = clock_();
    const steady_clock::duration gap = now - std::exchange(last_, now);
    if (gap > longest_gap)
        return expired();
    // ExifTool's state is looked at once a tick however often this is called, as when a reply
    // comes in many small reads.
    uncounted_ += gap;
    if (uncounted_ >= tick_interval) {
        if (!process_is_stopped(pid_))
            counted_ += uncounted_;
        uncounted_ = {};
    }
    return expired();
}

milliseconds RunningTimeLimit::until_next_tick() const
{
    const auto left = duration_cast<milliseconds>(limit_ - counted_);
    return std::clamp(left, milliseconds(1), duration_cast<milliseconds>(tick_interval));
}

bool process_is_stopped(qint64 pid)
{
#if defined(Q_OS_LINUX)
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "PID (NAME) STATE ...", where the name may hold anything, ')' too.
    const QByteArray line = stat.read(4096);
    const qsizetype name_end = line.lastIndexOf(')');
    if (name_end < 0 || name_end + 2 >= line.size())
        return false;
    const char state = line.at(name_end + 2);
    return state == 'T' || state == 't';
#else
    Q_UNUSED(pid);
    return false;
#endif
}

} // namespace kestrova
