/*
 * Fits a window to its screen in two passes: at once, with whatever frame margins are known, and
 * again at first expose, when it is also moved inside. Both passes start from the same wanted
 * size, so the first result does not limit the second.
 */
#include "app/screen_fit.h"

#include "app/startup.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kestrova {
namespace {

QMargins frame_of(const QWidget &window)
{
    return window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
}

void fit(QWidget &window, QSize wanted)
{
    const QRect available = window.screen()->availableGeometry();
    // The layout's minimum wins over the screen, so the window can stay larger than the available
    // area.
    window.setFixedSize(fitting_size(wanted, frame_of(window), available).expandedTo(window.minimumSizeHint()));
}

// Moves the framed window into the available area, as far as it fits there.
void place_inside(QWidget &window)
{
    const QRect available = window.screen()->availableGeometry();
    const QRect framed = window.frameGeometry();
    // QRect::right() is left + width - 1, hence the + 1: with 0 to 999 available, a frame 800 wide
    // at 300 moves to 200. The outer max keeps the left edge on screen when the frame is too wide.
    const int x = std::max(available.left(), std::min(framed.left(), available.right() + 1 - framed.width()));
    const int y = std::max(available.top(), std::min(framed.top(), available.bottom() + 1 - framed.height()));
    if (QPoint(x, y) != framed.topLeft())
        window.move(x, y);
}

} // namespace

QSize fitting_size(QSize wanted, const QMargins &frame, const QRect &available)
{
    const QSize room = available.size().shrunkBy(frame);
    // A frame larger than the area makes the room negative, which is raised to 0 here.
    return wanted.boundedTo(room).expandedTo(QSize(0, 0));
}

void fit_to_screen(QWidget &window, QSize wanted)
{
    fit(window, wanted);
    on_first_expose(window, [&window, wanted] {
        fit(window, wanted);
        place_inside(window);
    });
}

} // namespace kestrova
