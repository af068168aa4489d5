#pragma once

#include <QFile>

// AddressSanitizer holds freed memory back for a while, so the peak says nothing there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool peak_memory_means_something = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool peak_memory_means_something = false;
#else
inline constexpr bool peak_memory_means_something = true;
#endif
#else
inline constexpr bool peak_memory_means_something = true;
#endif

// The figure in kB of the line `field` (as "VmRSS:") of this process's status (Linux).
inline long memory_status_kb(const QByteArray &field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// This process's resident memory now, in kB.
inline long resident_memory_kb() { return memory_status_kb("VmRSS:"); }

// The peak of this process's resident memory, in kB, since the last reset_peak_memory.
inline long peak_memory_kb() { return memory_status_kb("VmHWM:"); }

inline void reset_peak_memory()
{
    QFile clear_refs("/proc/self/clear_refs");
    if (clear_refs.open(QIODevice::WriteOnly))
        clear_refs.write("5");
}
