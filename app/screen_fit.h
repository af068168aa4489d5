#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace kestrova {

// The largest size, up to `wanted`, of a window that fits `available` with `frame` around it.
[[nodiscard]] QSize fitting_size(QSize wanted, const QMargins &frame, const QRect &available);

// On Wayland Qt learns neither where the desktop's panels are (it reports the whole screen as
// available) nor the title bar a compositor draws, and the window cannot be moved, so the fit
// leaves room for them: the highest of the usual panels (GNOME's top bar is 32 logical pixels,
// Plasma's panel 44) and a title bar and border at least as large as the ones Qt draws itself.
inline constexpr int wayland_panel_allowance = 44;
inline constexpr QMargins wayland_title_allowance { 4, 36, 4, 4 };

// The largest size, up to `wanted`, of a window on a Wayland screen of `geometry`, of which Qt
// reports `available` as the room for windows, with `frame` the title bar and border that Qt
// draws (none where the compositor draws them). An `available` smaller than `geometry` is what
// the compositor said, and is taken as it is; otherwise the panels' allowance is left at the top.
[[nodiscard]] QSize wayland_fitting_size(
    QSize wanted, const QMargins &frame, const QRect &geometry, const QRect &available);

// Keeps the fixed-size top-level `window` within the available area of the screen it opens
// on, its frame included: at `wanted` where that fits, else as large as fits, the layout
// giving the loss to whatever stretches; and on X11 it opens inside that area (a Wayland
// compositor places windows itself). The frame is known only once the window has been framed,
// so the fit is made again then; on Wayland that fit only ever shrinks the window, which the
// compositor has placed by then.
void fit_to_screen(QWidget &window, QSize wanted);

} // namespace kestrova
