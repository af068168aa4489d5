#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kestrova {

// Where this run finds what it needs: the resource directory of an installed package, and
// ExifTool.

// The name of the file that an installed package places in its resource directory.
inline constexpr char package_marker[] = "kestrova.package";

// The resource directory when this run was started from an installed package, found from
// where the executable itself lies; nothing when it runs from a build tree.
[[nodiscard]] std::optional<QString> packaged_resource_dir();

// The resource directory of a package whose executable lies in `executable_dir`, if any.
[[nodiscard]] std::optional<QString> resource_dir_beside(const QString &executable_dir);

// Where ExifTool is run from, given the system's name ("Windows" or another), the resource
// directory of a packaged run (none in a development run) and whether the relative path
// bin/windows/exiftool.exe exists under the current working directory.
[[nodiscard]] QString exiftool_path_for(
    QStringView system_name, const std::optional<QString> &resource_dir, bool relative_path_exists);

// The answer for this run.
[[nodiscard]] QString get_exiftool_path();

// Kestrova's configuration for an ExifTool that reads many files (exiftool_fresh_state.config),
// under which each file is read from the state a fresh ExifTool starts in: an installed
// package's, beside its other resources, or in a development run the source tree's. Always an
// absolute path, as ExifTool would look for a relative one in the working directory first;
// nothing when it cannot be read.
[[nodiscard]] std::optional<QString> fresh_state_config();

// The path or bare name of the ExifTool executable, found at the first call and the same for
// the whole run. The programs call it first thing, before anything else can change what it finds.
[[nodiscard]] const QString &EXIFTOOL_PATH();

} // namespace kestrova
