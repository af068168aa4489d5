#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

// The viewer window's parts that take the keyboard's focus, by their object names, in their tab
// order.
inline const QStringList focusable_parts { QStringLiteral("select_button"), QStringLiteral("result_tree"),
    QStringLiteral("help_button"), QStringLiteral("copy_button") };

// The viewer window's label and tree, found by their object names.
inline QLabel *file_label(const QWidget &window) { return window.findChild<QLabel *>(QStringLiteral("file_label")); }
inline QTreeWidget *result_tree(const QWidget &window)
{
    return window.findChild<QTreeWidget *>(QStringLiteral("result_tree"));
}

// The texts of `menu`'s shown actions, in order, without its separators; with `keys`, each
// followed by a tab and its shortcut where it has one.
inline QStringList menu_texts(const QMenu &menu, bool keys = false)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        if (action->isVisible() && !action->isSeparator())
            texts << action->text()
                    + (keys && !action->shortcut().isEmpty() ? u'\t' + action->shortcut().toString() : QString());
    return texts;
}
