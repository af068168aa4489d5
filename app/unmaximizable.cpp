/*
 * Gives a window flags without a maximize button and attaches an event filter that undoes a
 * maximized state whenever the window reports one. The filter is a child of the window and so
 * lives as long as it does.
 */
#include "app/unmaximizable.h"

#include <QEvent>
#include <QWidget>

namespace kestrova {
namespace {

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

} // namespace

void make_unmaximizable(QWidget &window)
{
    // This replaces all the window's flags. CustomizeWindowHint turns off the default title bar
    // hints, so each one wanted is named.
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    new Unmaximize(window);
}

} // namespace kestrova
