#pragma once

#include <QLabel>
#include <QTreeWidget>
#include <QWidget>

// The viewer window's label and tree, found by their object names.
inline QLabel *file_label(const QWidget &window) { return window.findChild<QLabel *>(QStringLiteral("file_label")); }
inline QTreeWidget *result_tree(const QWidget &window)
{
    return window.findChild<QTreeWidget *>(QStringLiteral("result_tree"));
}
