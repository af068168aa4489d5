#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace kestrova {

// The largest size, up to `wanted`, of a window that fits `available` with `frame` around it.
[[nodiscard]] QSize fitting_size(QSize wanted, const QMargins &frame, const QRect &available);

// Keeps the fixed-size top-level `window` within the available area of the screen it opens
// on, its frame included: at `wanted` where that fits, else as large as fits, the layout
// giving the loss to whatever stretches; and it opens inside that area. The frame is known
// only once the window manager has framed the window, so the fit is made again then.
void fit_to_screen(QWidget &window, QSize wanted);

} // namespace kestrova
