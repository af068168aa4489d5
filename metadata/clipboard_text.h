#pragma once

#include "metadata/outcome.h"
#include "metadata/tree_rows.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>

namespace kestrova {

// The line of a top-level row, or of a row that has children of its own.
[[nodiscard]] QString heading_line(QStringView text);

// The line of a row without children below the top level.
[[nodiscard]] QString tag_line(QStringView tag, QStringView value);

// A top-level row's block as it stands in the whole text: its heading line and its children's
// lines, each ending in a line feed.
[[nodiscard]] QString row_block(const TopLevelRow &row);

// The plain text of a whole tree: the blocks of its top-level rows, an empty line between each
// two; the empty text for no rows.
[[nodiscard]] QString clipboard_text(const TreeRows &rows);

// Where a row stands among the rows of an outcome: a top-level row, or one of its tags.
struct RowPlace {
    std::size_t row = 0;
    std::optional<std::size_t> tag;
    bool operator==(const RowPlace &) const = default;
};

// What copying the one row at `place` gives: a namespace's block, a tag's line without a line
// feed, or the text of a status row ("No metadata found.", the error).
[[nodiscard]] QString row_text(const ExtractionOutcome &outcome, RowPlace place);

} // namespace kestrova
