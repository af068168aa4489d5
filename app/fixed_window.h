#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

namespace kestrova {

// The main window, whose size is fixed, on the desktop: fitted to the screen it is on, offered
// no maximizing, readied to show while the start-up probe runs, and the moment it first comes
// onto the screen, framed; known to screen readers as a frame.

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

// Keeps the fixed-size top-level `window` within the available area of the screen it is on,
// its frame included: at `wanted` where that fits, else as large as fits, the layout giving the
// loss to whatever stretches; and on X11 it lies inside that area (a Wayland compositor places
// windows itself, and Kestrova never moves one there). The frame is known only once the window
// has been framed, so the fit is made again then; on Wayland that fit only ever shrinks the
// window, which the compositor has placed by then, on a screen Qt may learn of only later. From
// then on the fit is made again whenever the window comes onto another screen, and whenever
// its screen's size, orientation or room for windows changes.
void fit_to_screen(QWidget &window, QSize wanted);

// Gives the top-level `window`, whose size is fixed, a title bar without a maximize button where
// the window manager heeds the window's hints (X11), and takes back any maximizing that comes
// all the same (the button of the title bar Qt draws on Wayland, a desktop's key), so that the
// window keeps its size and place. To be called before the native window is made.
void make_unmaximizable(QWidget &window);

// Lets screen readers know the top-level `window` as a frame named by its title, as they know
// a desktop's windows: Qt gives a plain widget the role of a filler.
void present_as_frame(QWidget &window);

// Polishes and lays out the top-level `window` and creates its native window, left unmapped, so
// that what `show` still has to do once ExifTool has answered is little more than mapping it.
void prepare_to_show(QWidget &window);

// Calls `action` once, as the top-level `window` first comes onto the screen, before it is
// painted: the window manager has framed it by then.
void on_first_expose(QWidget &window, std::function<void()> action);

} // namespace kestrova
