#pragma once

#include "metadata/outcome.h"
#include "metadata/tree_rows.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>

namespace kestrova {

// The one formatter of the rows' text: every copy of the window and kestrova-dump's output. The
// view says what each tag's lines show; the default one gives the plain text, "Tag: value" with
// the value as its cell shows it.

// The line of a top-level row, or of a row that has children of its own.
[[nodiscard]] QString heading_line(QStringView text);

// The lines of a row without children below the top level, without a line feed after the last:
// "Tag: value"; with IDs "Tag [ID]: value" where the tag has an ID; with raw values, where the tag
// has one, a second line "Tag#: raw" (ExifTool's name for a tag's raw value). Values, and raw
// values, cut as the cells show them, or whole.
[[nodiscard]] QString tag_lines(const TagRow &tag, const TagView &view = {});

// A top-level row's block as it stands in the whole text: its heading line and its children's
// lines, each ending in a line feed.
[[nodiscard]] QString row_block(const TopLevelRow &row, const TagView &view = {});

// The plain text of a whole tree: the blocks of its top-level rows, an empty line between each
// two; the empty text for no rows.
[[nodiscard]] QString clipboard_text(const TreeRows &rows, const TagView &view = {});

// Where a row stands among the rows of an outcome: a top-level row, or one of its tags.
struct RowPlace {
    std::size_t row = 0;
    std::optional<std::size_t> tag;
    bool operator==(const RowPlace &) const = default;
};

// What copying the one row at `place` gives: a namespace's block, a tag's lines without a line
// feed after them, or the text of a status row ("No metadata found.", the error).
[[nodiscard]] QString row_text(const ExtractionOutcome &outcome, RowPlace place, const TagView &view = {});

} // namespace kestrova
