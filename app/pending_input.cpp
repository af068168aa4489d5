#include "app/pending_input.h"

#include <QCoreApplication>
#include <QEvent>

namespace kestrova {
namespace {

class InputDropper : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true; // a file dropped meanwhile too
        case QEvent::Shortcut:
            return true; // a key's command, which Qt carries out before the key itself comes
        default:
            return event->isInputEvent();
        }
    }
};

// Input reaches the window in steps (the display connection's queue, then Qt's own), so the
// delivery repeats until nothing is pending; the bound keeps a steady stream of new events (a
// mouse moved on and on) from holding the window for longer.
constexpr int drain_limit_ms = 100;

} // namespace

void drop_pending_input()
{
    InputDropper dropper;
    QCoreApplication::instance()->installEventFilter(&dropper);
    QCoreApplication::processEvents(QEventLoop::AllEvents, drain_limit_ms);
    QCoreApplication::instance()->removeEventFilter(&dropper);
}

} // namespace kestrova
