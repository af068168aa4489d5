#include "app/input_block.h"

#include <QCoreApplication>
#include <QEvent>

namespace kestrova {

InputBlock::InputBlock() { QCoreApplication::instance()->installEventFilter(this); }

InputBlock::~InputBlock() { QCoreApplication::instance()->removeEventFilter(this); }

bool InputBlock::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken, as a widget that wants the key takes it, so that no shortcut fires.
        event->accept();
        return true;
    case QEvent::Shortcut:
        return true; // a key's command, which Qt carries out before the key itself comes
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true; // refused: a file dropped meanwhile too
    default:
        return event->isInputEvent();
    }
}

} // namespace kestrova
