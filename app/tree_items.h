#pragma once

#include "metadata/tree_rows.h"

class QTreeWidgetItem;

namespace kestrova {

// The tree's item for a top-level row, with an item for each of its tags. A tag's cells are
// read by screen readers as they are shown, its value bounded as in the cell, since a value
// may be megabytes long; the tag's cell also carries the value as its description, so that
// the row is read as its tag and its value wherever the reader stands in it.
[[nodiscard]] QTreeWidgetItem *top_level_item(const TopLevelRow &row);

} // namespace kestrova
