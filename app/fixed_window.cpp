#include "app/fixed_window.h"

#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace kestrova {
namespace {

bool on_wayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

QMargins frame_of(const QWidget &window)
{
    return window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
}

void fit(QWidget &window, QSize wanted)
{
    const QScreen &screen = *window.screen();
    const QSize size = on_wayland()
        ? wayland_fitting_size(wanted, frame_of(window), screen.geometry(), screen.availableGeometry())
        : fitting_size(wanted, frame_of(window), screen.availableGeometry());
    window.setFixedSize(size.expandedTo(window.minimumSizeHint()));
}

// Moves the framed window into the available area, as far as it fits there.
void place_inside(QWidget &window)
{
    const QRect available = window.screen()->availableGeometry();
    const QRect framed = window.frameGeometry();
    const int x = std::max(available.left(), std::min(framed.left(), available.right() + 1 - framed.width()));
    const int y = std::max(available.top(), std::min(framed.top(), available.bottom() + 1 - framed.height()));
    if (QPoint(x, y) != framed.topLeft())
        window.move(x, y);
}

QMargins larger_of(const QMargins &a, const QMargins &b)
{
    return QMargins(std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
        std::max(a.bottom(), b.bottom()));
}

class Unmaximize : public QObject {
public:
    explicit Unmaximize(QWidget &window)
        : QObject(&window)
        , window_(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Queued: the platform is still taking the new state in when it tells of it.
        if (event->type() == QEvent::WindowStateChange && window_.isMaximized())
            QMetaObject::invokeMethod(
                this, [this] { window_.setWindowState(window_.windowState() & ~Qt::WindowMaximized); },
                Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &window_;
};

class FirstExpose : public QObject {
public:
    FirstExpose(QWindow *window, std::function<void()> action)
        : QObject(window)
        , window_(window)
        , action_(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && window_->isExposed() && action_) {
            window_->removeEventFilter(this);
            std::exchange(action_, {})();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow *window_;
    std::function<void()> action_;
};

} // namespace

QSize fitting_size(QSize wanted, const QMargins &frame, const QRect &available)
{
    const QSize room = available.size().shrunkBy(frame);
    return wanted.boundedTo(room).expandedTo(QSize(0, 0));
}

QSize wayland_fitting_size(QSize wanted, const QMargins &frame, const QRect &geometry, const QRect &available)
{
    const QRect room = available != geometry ? available : geometry.adjusted(0, wayland_panel_allowance, 0, 0);
    return fitting_size(wanted, larger_of(frame, wayland_title_allowance), room);
}

void fit_to_screen(QWidget &window, QSize wanted)
{
    fit(window, wanted);
    on_first_expose(window, [&window, wanted] {
        if (on_wayland()) {
            fit(window, window.size().boundedTo(wanted));
        } else {
            fit(window, wanted);
            place_inside(window);
        }
    });
}

void make_unmaximizable(QWidget &window)
{
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    new Unmaximize(window);
}

void prepare_to_show(QWidget &window)
{
    window.ensurePolished();
    if (window.layout() != nullptr)
        window.layout()->activate();
    (void)window.winId();
}

void on_first_expose(QWidget &window, std::function<void()> action)
{
    (void)window.winId();
    new FirstExpose(window.windowHandle(), std::move(action));
}

} // namespace kestrova
