#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <cstdio>

namespace kestrova {

// What kestrova-dump needs of the system, one file per kind of system (platform_posix.cpp,
// platform_windows.cpp).

// The program's arguments after its name, as the bytes to hand ExifTool: on POSIX exactly as
// they came in argv; on Windows taken from the wide command line and written as UTF-8, since
// argv there is in the ANSI code page, which cannot hold every file name.
[[nodiscard]] QByteArrayList program_arguments(int argc, char *argv[]);

// Readies the standard streams before anything else runs. On POSIX a closed one is reopened
// on /dev/null for reading, so that writing to it still fails and no pipe takes its number;
// on Windows standard output is made binary, so that a line feed stays one byte.
void prepare_standard_streams();

[[nodiscard]] bool is_terminal(std::FILE *stream);

// Whether `path`, as program_arguments gives it, names a directory.
[[nodiscard]] bool is_directory(const QByteArray &path);

// On POSIX, SIGINT, SIGTERM and SIGHUP kill every ExifTool first and then end the program as
// before. On Windows there is nothing to do: the job objects end them with the program.
void stop_exiftool_on_termination_signals();

} // namespace kestrova
