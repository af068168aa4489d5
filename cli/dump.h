#pragma once

#include <QStringList>

class QIODevice;

namespace kestrova {

// kestrova-dump: for each file named in `arguments` (without the program name), writes to
// `out` the text the viewer copies to the clipboard after choosing that file. Returns 0 when
// every file gave metadata or none, 1 when any failed, 2 for a usage error.
[[nodiscard]] int run_dump(const QStringList &arguments, QIODevice &out, QIODevice &err);

} // namespace kestrova
