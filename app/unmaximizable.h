#pragma once

class QWidget;

namespace kestrova {

// Gives the top-level `window`, whose size is fixed, a title bar without a maximize button where
// the window manager heeds the window's hints (X11), and takes back any maximizing that comes
// all the same (the button of the title bar Qt draws on Wayland, a desktop's key), so that the
// window keeps its size and place. To be called before the native window is made.
void make_unmaximizable(QWidget &window);

} // namespace kestrova
