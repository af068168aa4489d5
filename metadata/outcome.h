#pragma once

#include "metadata/detailed_reply.h"
#include "metadata/tree_rows.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

namespace kestrova {

inline constexpr QStringView no_metadata_text = u"No metadata found.";
inline constexpr QStringView failure_prefix = u"Failed to extract metadata: ";

// What one extraction leaves in the result tree: the grouped rows (perhaps none), the single
// "No metadata found." row, or the error row first and then what was read of the file, if
// anything. A status row is a top-level row without children; a namespace always has some.
struct ExtractionOutcome {
    enum class Kind { Grouped, NoMetadata, Failed };
    Kind kind = Kind::Grouped;
    TreeRows rows;
    // ExifTool's own error for the file ("File is empty", "File format error"): the file could
    // not be read in full. The error row holds this text, and the grouped rows of what ExifTool
    // did read (of an empty file, its file-system tags) follow it.
    QString exiftool_error;
    bool operator==(const ExtractionOutcome &) const = default;
};

[[nodiscard]] ExtractionOutcome grouped_outcome(TreeRows rows);
[[nodiscard]] ExtractionOutcome no_metadata_outcome();

// The error row: failure_prefix followed by `description`, kept on one line.
[[nodiscard]] ExtractionOutcome failed_outcome(QStringView description);

// Decodes ExifTool's reply to "-j" (or, in the detailed form, "-l -H -j") and turns it into an
// outcome, the reply's first object standing for the file. `error_line` is what ExifTool said on
// standard error, if anything; it explains a reply that holds no JSON at all. A detailed reply
// whose tags are not of that form fails.
[[nodiscard]] ExtractionOutcome outcome_of_reply(
    std::string_view reply, QStringView error_line = {}, ReplyForm form = ReplyForm::Plain);

// outcome_of_reply for the one file that ExifTool was asked to read and names `source_file` in
// its reply (source_file_name): the reply counts for that file only when it holds one object
// whose SourceFile is that name, compared by its text. Otherwise the file fails, saying why: it
// became a folder before ExifTool read it ("it changed while it was read: ExifTool read a
// folder"), or the reply describes several files (ExifTool for Windows answers a name holding
// '*' or '?' with an object for each file that matches), another file or none.
[[nodiscard]] ExtractionOutcome outcome_of_file_reply(
    std::string_view reply, QStringView error_line, std::string_view source_file, ReplyForm form = ReplyForm::Plain);

// The outcome of each file of ExifTool's reply to "-j" for several files, as each file's reply
// alone would give it: only when the reply is an array of exactly one object for each of
// `source_files`, in their order, each naming its file as SourceFile, so that no file can take
// another's text; otherwise nothing.
[[nodiscard]] std::optional<std::vector<ExtractionOutcome>> outcomes_of_shared_reply(
    std::string_view reply, const std::vector<std::string_view> &source_files, ReplyForm form = ReplyForm::Plain);

} // namespace kestrova
