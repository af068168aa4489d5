#pragma once

#include <QObject>

namespace kestrova {

// While it lives, the application takes no user input: mouse buttons and moves, keys and the
// shortcuts they would trigger, wheel, touch and drags are dropped as they come, so that
// nothing done meanwhile acts on a window that goes on painting while it waits. Everything else
// (painting, the window manager's requests, a close of the window, screen readers) goes on.
class InputBlock : public QObject {
public:
    InputBlock();
    ~InputBlock() override;
    InputBlock(const InputBlock &) = delete;
    InputBlock &operator=(const InputBlock &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kestrova
