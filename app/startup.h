#pragma once

#include <memory>

class QMessageBox;

namespace kestrova {

// The box that reports a failed ExifTool probe: critical, no parent, plain text.
[[nodiscard]] std::unique_ptr<QMessageBox> exiftool_not_found_box();

} // namespace kestrova
