#pragma once

#include "window_parts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPoint>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Opens `owner`'s context menu at `at` (a tree's or a header's) and picks `item` in it, as a
// person does: the menu closes, then the item triggers. Returns the menu's texts (menu_texts, with
// `keys` the shortcuts too); with no `item`, it only closes.
inline QStringList pick_in_menu(QWidget &owner, QPoint at, const QString &item = {}, bool keys = false)
{
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        texts = menu_texts(*menu, keys);
        menu->close();
        for (QAction *action : menu->actions())
            if (action->text() == item)
                action->trigger();
    });
    emit owner.customContextMenuRequested(at);
    return texts;
}
