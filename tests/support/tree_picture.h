#pragma once

#include <QStringList>
#include <QTreeWidget>

// What a tree shows, row by row: a top-level row's text alone, each child as "  tag = value".
inline QStringList picture(const QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        lines << item->text(0);
        for (int j = 0; j < item->childCount(); ++j)
            lines << "  " + item->child(j)->text(0) + " = " + item->child(j)->text(1);
    }
    return lines;
}
