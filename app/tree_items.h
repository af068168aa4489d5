#pragma once

#include "metadata/tree_rows.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {

// The tree's item for a top-level row, with an item for each of its tags. A tag's cells are
// read by screen readers as they are shown, its value bounded as in the cell, since a value
// may be megabytes long; the tag's cell also carries the value as its description, so that
// the row is read as its tag and its value wherever the reader stands in it.
[[nodiscard]] QTreeWidgetItem *top_level_item(const TopLevelRow &row);

// Lets each status row of `tree` (a top-level row without children: "No metadata found.", the
// error) span both columns, so that the 300-pixel "Tag" column does not cut its text off.
void span_status_rows(QTreeWidget &tree);

} // namespace kestrova
