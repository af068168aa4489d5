#pragma once

#include "metadata/tree_rows.h"

#include <QByteArrayList>
#include <QString>

#include <optional>

namespace kestrova {

inline constexpr int max_jobs = 64;

// What kestrova-dump was asked to do.
struct CommandLine {
    enum class Action { Dump, Help, Version, UsageError };
    Action action = Action::Dump;
    QString problem; // with UsageError: what was wrong; empty when no file was named
    bool quiet = false;
    bool recursive = false;
    int jobs = 0; // 0: as many as suit the machine
    QString find; // --find: the words a tag row must hold to be printed; none prints every row
    std::optional<QByteArray> compare; // --compare: the file to compare each file with, as given
    bool all = false; // --all, with --compare: the tags that are the same too
    bool progress = true; // false with --no-progress
    TagView view; // --whole, --ids, --raw
    QByteArrayList files; // as given
    bool operator==(const CommandLine &) const = default;
};

// Reads the arguments after the program's name. Options may stand anywhere among the files;
// "--" makes every later argument a file, and so is a lone "-".
[[nodiscard]] CommandLine parse_command_line(const QByteArrayList &arguments);

} // namespace kestrova
