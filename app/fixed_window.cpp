#include "app/fixed_window.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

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

// Fits the shown window again whenever the screen it is on changes: another screen, or a new
// size, orientation or room for windows on its own. On X11 the window is then moved inside that
// room as far as it fits; a Wayland compositor places windows itself.
class ScreenFit : public QObject {
public:
    ScreenFit(QWidget &window, QSize wanted)
        : QObject(&window)
        , window_(window)
        , wanted_(wanted)
    {
        connect(window.windowHandle(), &QWindow::screenChanged, this, [this](QScreen *screen) {
            follow(screen);
            refit();
        });
        follow(window.windowHandle()->screen());
    }

private:
    void follow(QScreen *screen)
    {
        for (const QMetaObject::Connection &connection : std::exchange(screen_, {}))
            disconnect(connection);
        if (screen == nullptr)
            return;
        screen_.push_back(connect(screen, &QScreen::geometryChanged, this, &ScreenFit::refit));
        screen_.push_back(connect(screen, &QScreen::availableGeometryChanged, this, &ScreenFit::refit));
    }

    void refit()
    {
        fit(window_, wanted_);
        if (!on_wayland())
            place_inside(window_);
    }

    QWidget &window_;
    QSize wanted_;
    std::vector<QMetaObject::Connection> screen_; // to the screen the window is on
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

// The property that marks a window present_as_frame was called for.
constexpr char frame_property[] = "kestrova_frame";

// Qt asks for the class of the object and then for each class it derives from, a plain widget's
// being "QWidget".
QAccessibleInterface *frame_accessible(const QString &, QObject *object)
{
    if (!object->isWidgetType() || !object->property(frame_property).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
}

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
        new ScreenFit(window, wanted);
    });
}

void make_unmaximizable(QWidget &window)
{
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    new Unmaximize(window);
}

void present_as_frame(QWidget &window)
{
    static const bool factory_installed = [] {
        QAccessible::installFactory(frame_accessible);
        return true;
    }();
    (void)factory_installed;
    window.setProperty(frame_property, true);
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
