#pragma once

#include "metadata/detailed_reply.h"

#include <QByteArray>
#include <QByteArrayList>

#include <cstddef>

namespace kestrova {

// Several files in one ExifTool command spare ExifTool its cost of a command for each (over a
// tenth of its time for small files), at the price that the reply must be cut into the files'
// own; whatever does not cut cleanly goes again, one file per command.

// Whether the file may share a command with others: a regular file (a pipe or device could keep
// ExifTool waiting, a folder gives many objects) named in UTF-8 without control characters, so
// that ExifTool names it in its reply as it was given.
[[nodiscard]] bool may_share_a_command(const QByteArray &path);

// The arguments that read several files in one command, quietly, so that ExifTool's count of
// the files read does not reach its standard error, which must stay empty; asking for a reply of
// `form` as one file's extraction does.
[[nodiscard]] QByteArrayList shared_extraction_arguments(
    const QByteArrayList &paths, ReplyForm form = ReplyForm::Plain);

// How many files one command takes when `unsent` files wait to be sent to `jobs` ExifTools
// that each hold `depth` commands: no more than keeps every ExifTool in work until the end, at
// most max_files_per_command, at least one.
inline constexpr std::size_t max_files_per_command = 8;
[[nodiscard]] std::size_t files_per_command(std::size_t unsent, std::size_t jobs, std::size_t depth);

} // namespace kestrova
