#pragma once

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace kestrova {

// The box that reports a failed ExifTool probe: critical, no parent, plain text.
[[nodiscard]] std::unique_ptr<QMessageBox> exiftool_not_found_box();

// Polishes and lays out the top-level `window` and creates its native window, left unmapped, so
// that what `show` still has to do once ExifTool has answered is little more than mapping it.
void prepare_to_show(QWidget &window);

// Calls `action` once, as the top-level `window` first comes onto the screen, before it is
// painted: the window manager has framed it by then.
void on_first_expose(QWidget &window, std::function<void()> action);

} // namespace kestrova
