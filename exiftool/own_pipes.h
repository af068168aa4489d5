#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova {

// Whether ExifTool, opening `path` (bytes, as path_bytes gives them) as a file, would reach one
// of the pipes between this program and it: its own standard output or error (/dev/stdout,
// /dev/fd/2, /proc/self/fd/1, a link to one), or a pipe this program holds (/proc/PID/fd/N).
// ExifTool 13 would wait on such a pipe until the time limit, reading its own reply. On Linux
// the name is followed link by link as ExifTool would follow it, /proc/self naming ExifTool;
// on Windows no file name leads to the pipes QProcess makes, and this is never so.
[[nodiscard]] bool leads_to_own_pipe(const QByteArray &path);

// Why such a file fails.
[[nodiscard]] inline QString own_pipe_description()
{
    return QStringLiteral("it leads to a pipe between this program and ExifTool, not to a file");
}

} // namespace kestrova
