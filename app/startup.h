#pragma once

#include <memory>

class QMessageBox;
class QWidget;

namespace kestrova {

// The box that reports a failed ExifTool probe: critical, no parent, plain text.
[[nodiscard]] std::unique_ptr<QMessageBox> exiftool_not_found_box();

// Polishes and lays out the top-level `window` and creates its native window, left unmapped, so
// that what `show` still has to do once ExifTool has answered is little more than mapping it.
void prepare_to_show(QWidget &window);

} // namespace kestrova
