#pragma once

#include "tree_rows.h"

#include <QString>
#include <QStringView>

namespace kestrova {

// The line of a top-level row, or of a row that has children of its own.
[[nodiscard]] QString heading_line(QStringView text);

// The line of a row without children below the top level.
[[nodiscard]] QString tag_line(QStringView tag, QStringView value);

// The plain text of a whole tree: per top-level row its heading line, its children's
// lines and an empty line, joined by line feeds; the empty text for no rows.
[[nodiscard]] QString clipboard_text(const TreeRows &rows);

} // namespace kestrova
