/*
 * An application-wide event filter that turns presses of the mouse's back and forward buttons into
 * calls of the step callback, before the widget under the pointer gets them.
 */
#include "app/mouse_steps.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace kestrova {

MouseSteps::MouseSteps(QWidget *window, std::function<void(FolderStep)> step)
    : QObject(window)
    , window_(window)
    , step_(std::move(step))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool MouseSteps::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    // Dialogs and popups are windows of their own, so presses over them pass through. Qt's events
    // for a QWindow, which is no widget, were let through just above.
    if (widget == nullptr || widget->window() != window_)
        return false;
    const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
    if (button != Qt::BackButton && button != Qt::ForwardButton)
        return false;
    // A double click is a second press.
    if (type != QEvent::MouseButtonRelease)
        step_(button == Qt::BackButton ? FolderStep::Previous : FolderStep::Next);
    return true;
}

} // namespace kestrova
