#pragma once

#include "metadata/tree_rows.h"

#include <QString>
#include <QStringView>

#include <string_view>

namespace kestrova {

inline constexpr QStringView no_metadata_text = u"No metadata found.";
inline constexpr QStringView failure_prefix = u"Failed to extract metadata: ";

// What one extraction leaves in the result tree: the grouped rows (perhaps none), or a
// single status row.
struct ExtractionOutcome {
    enum class Kind { Grouped, NoMetadata, Failed };
    Kind kind = Kind::Grouped;
    TreeRows rows;
    // ExifTool's own error for the file ("File is empty"), from its Error tag: the file could
    // not be read, and the outcome is the error row with this text.
    QString exiftool_error;
    bool operator==(const ExtractionOutcome &) const = default;
};

[[nodiscard]] ExtractionOutcome grouped_outcome(TreeRows rows);
[[nodiscard]] ExtractionOutcome no_metadata_outcome();

// The error row: failure_prefix followed by `description`, kept on one line.
[[nodiscard]] ExtractionOutcome failed_outcome(QStringView description);

// What a reply with more than one object for one file name means. ExifTool for Windows, for
// one, answers a name holding '*' or '?' with an object for each file that matches.
enum class FurtherObjects {
    Ignored, // the first object is the file's, as the viewer takes it
    Refused, // a failure: the text would be that of one file among several, without a word
};

// Decodes ExifTool's reply to "-j" and turns it into an outcome. `error_line` is what ExifTool
// said on standard error, if anything; it explains a reply that holds no JSON at all.
[[nodiscard]] ExtractionOutcome outcome_of_reply(
    std::string_view reply, QStringView error_line = {}, FurtherObjects further = FurtherObjects::Ignored);

} // namespace kestrova
