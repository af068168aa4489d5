#pragma once

#include <QFile>

// The peak of this process's resident memory, in kB, since the last reset_peak_memory (Linux).
inline long peak_memory_kb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

inline void reset_peak_memory()
{
    QFile clear_refs("/proc/self/clear_refs");
    if (clear_refs.open(QIODevice::WriteOnly))
        clear_refs.write("5");
}
