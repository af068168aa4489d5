#pragma once

#include <QTest>
#include <QWidget>

// Shows `window` and waits until it is active: keys reach only an active window.
inline void show_active(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        qFatal("the window did not become active");
}

// Makes `window` active again: the offscreen platform leaves no window active after a menu.
inline void activate(QWidget &window)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qFatal("the window did not become active again");
}
