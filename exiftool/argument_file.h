#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace kestrova {

// ExifTool's argument file (-@): one argument per line, its bytes passed as they are. Lines
// lose leading blanks and trailing line breaks, and lines starting with '#' are comments, so
// an argument that would be changed so is written as a "#[CSTR]" line with C escapes instead;
// ExifTool 12.57 garbles '$' and '@' in such a line, so an argument that needs one and holds
// either is refused. Throws ExifToolError for it.
[[nodiscard]] QByteArray argument_file(const QByteArrayList &arguments);

} // namespace kestrova
