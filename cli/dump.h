#pragma once

#include "dump_output.h"

#include <QByteArrayList>

class QIODevice;

namespace kestrova {

// kestrova-dump's exit statuses.
enum DumpStatus : int {
    dump_succeeded = 0, // every file gave its metadata, or had none
    dump_file_failed = 1, // a file could not be read, in full or at all
    dump_usage_error = 2,
    dump_write_failed = 3, // standard output could not be written
};

// kestrova-dump: for each file named in `arguments` (after the program's name, as the bytes
// to hand ExifTool), and each file of each folder named, writes to `out` the text the viewer
// copies to the clipboard after choosing that file; all through one ExifTool (or --jobs).
// Returns a DumpStatus.
[[nodiscard]] int run_dump(
    const QByteArrayList &arguments, QIODevice &out, QIODevice &err, DumpOutput::Terminals terminals = {});

// The message for a failed write, as a line for standard error.
[[nodiscard]] QByteArray write_error_line(const QString &reason);

} // namespace kestrova
