#pragma once

#include <QString>

#include <optional>

namespace kestrova {

// The name of the file that an installed package places in its resource directory.
inline constexpr char package_marker[] = "kestrova.package";

// The resource directory when this run was started from an installed package, found from
// where the executable itself lies; nothing when it runs from a build tree.
[[nodiscard]] std::optional<QString> packaged_resource_dir();

// The resource directory of a package whose executable lies in `executable_dir`, if any.
[[nodiscard]] std::optional<QString> resource_dir_beside(const QString &executable_dir);

} // namespace kestrova
