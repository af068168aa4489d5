#pragma once

#include "cli/dump_output.h"
#include "exiftool/exiftool_client.h"

#include <QByteArrayList>
#include <QString>

class QIODevice;

namespace kestrova {

// kestrova-dump's exit statuses.
enum DumpStatus : int {
    dump_succeeded = 0, // every file gave its metadata, or had none
    dump_file_failed = 1, // a file could not be read, in full or at all
    dump_usage_error = 2,
    dump_write_failed = 3, // standard output could not be written
};

// kestrova-dump --compare's, as diff(1) and cmp(1) give them; a usage error and a failed write as
// above.
enum CompareStatus : int {
    compare_same = 0, // no file differs from the other
    compare_differs = 1,
    compare_failed = 2, // the other or a file could not be read, in full or at all
};

// What a run of kestrova-dump works with besides its arguments.
struct DumpSetting {
    QString exiftool; // as EXIFTOOL_PATH
    ExifToolOptions options; // arguments go through standard input whatever these say
    DumpOutput::Terminals terminals;
    int processors = 1; // how many ExifTools may work side by side unless told
};

// kestrova-dump: for each file named in `arguments` (after the program's name, as the bytes
// to hand ExifTool), and each file of each folder named, writes to `out` the text the viewer
// copies to the clipboard after choosing that file. One file alone goes through one ExifTool
// run for it, as in the viewer; several through ExifTools kept running (--jobs). Returns a
// DumpStatus; with --compare, each file's comparison with the other file, read once first, and
// a CompareStatus.
[[nodiscard]] int run_dump(const QByteArrayList &arguments, QIODevice &out, QIODevice &err, const DumpSetting &setting);

// How many ExifTools work side by side when --jobs does not say: one per processor, up to
// --jobs' own limit. Each starts only once it has a file to read (or a folder's file types to
// tell), so fewer files take fewer.
[[nodiscard]] int automatic_jobs(int processors);

// The message for a failed write, as a line for standard error.
[[nodiscard]] QByteArray write_error_line(const QString &reason);

} // namespace kestrova
