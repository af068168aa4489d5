#pragma once

#include "app/folder_listing.h"

#include <QObject>

#include <functional>

class QWidget;

namespace kestrova {

// The mouse's back and forward buttons anywhere over `window`, call `step` with the previous or
// the next file. Every widget of the window is watched, as the tree's rows would take the press
// as their own; the buttons' presses and releases go no further.
class MouseSteps : public QObject {
public:
    MouseSteps(QWidget *window, std::function<void(FolderStep)> step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    std::function<void(FolderStep)> step_;
};

} // namespace kestrova
