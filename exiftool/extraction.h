#pragma once

#include "exiftool/exiftool_client.h"
#include "metadata/outcome.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>
#include <optional>

namespace kestrova {

// A path as ExifTool must be given it, so that it can only ever be read as a file name: one
// that does not begin with an ASCII letter or digit, '.', '_' or a slash goes behind "./".
// ExifTool reads an argument that begins with '-' or U+2212 MINUS SIGN as an option, an
// argument file's line that begins with '#' as a comment and one that begins with a blank
// without it; whatever else a later version may take so cannot begin a kept path either.
[[nodiscard]] QByteArray path_argument(const QByteArray &path);

// What asks ExifTool for a reply of `form`: nothing for the plain one, "-l" and "-H" for IDs and
// raw values (after the arguments common to all commands, before "-j").
[[nodiscard]] QByteArrayList reply_form_arguments(ReplyForm form);

// The arguments of one extraction: those of the reply's form, "-j" and the path_argument.
[[nodiscard]] QByteArrayList extraction_arguments(const QByteArray &path, ReplyForm form = ReplyForm::Plain);

// How ExifTool names the file `path` in its reply, as its SourceFile: its path_argument, with
// '/' for '\\' on Windows.
[[nodiscard]] QByteArray source_file_name(const QByteArray &path);

// The outcome of the extraction of `path` from ExifTool's reply to it, of `form`:
// outcome_of_file_reply, so that the reply counts for the file only when it names the file as
// its one object.
[[nodiscard]] ExtractionOutcome outcome_of(
    const ExifToolReply &reply, const QByteArray &path, ReplyForm form = ReplyForm::Plain);

// Why a path that leads to ExifTool's own output (leads_to_own_pipe) fails.
[[nodiscard]] inline QString own_pipe_description()
{
    return QStringLiteral("it leads to a pipe between this program and ExifTool, not to a file");
}

// How every extraction of `path` ends: a path that leads to ExifTool's own output
// (leads_to_own_pipe) or to a folder fails at once, before `reply` is called; otherwise the
// outcome of the reply that `reply` gets from ExifTool (outcome_of), the error outcome of what
// it throws, or nothing when it gives up without a reply.
[[nodiscard]] std::optional<ExtractionOutcome> guarded_extraction(const QByteArray &path,
    const std::function<std::optional<ExifToolReply>()> &reply, ReplyForm form = ReplyForm::Plain);

// Opens a client with `exiftool`, extracts the metadata of `path` (bytes, as path_bytes
// gives them), decodes it and closes the client; every failure ends in the error outcome. A
// path that leads to ExifTool's own output (leads_to_own_pipe) fails at once.
[[nodiscard]] ExtractionOutcome run_extraction(const QString &exiftool, const QByteArray &path,
    const ExifToolOptions &options = {}, ReplyForm form = ReplyForm::Plain);

} // namespace kestrova
