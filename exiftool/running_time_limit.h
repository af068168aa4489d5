#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

namespace kestrova {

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
