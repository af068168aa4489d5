#pragma once

#include <QString>

namespace kestrova {

// `relative_path` joined to the resource directory of an installed package or, in a
// development run, to the current working directory.
[[nodiscard]] QString resource_path(const QString &relative_path);

} // namespace kestrova
