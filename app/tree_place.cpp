/*
 * Records which groups of a result tree are open and where its current row stands, and puts
 * another tree the same way. Rows are matched by their text in the first column, so nothing here
 * keeps a pointer to an item of the earlier tree.
 */
#include "app/tree_place.h"

#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace kestrova {
namespace {

// Only the first top-level row with the right text is searched: if the tag is not among its
// children, the result is null, even if a later row has the same text.
QTreeWidgetItem *find_row(const QTreeWidget &tree, const TreePlace::Row &row)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree.topLevelItem(i);
        if (top->text(0) != row.top)
            continue;
        if (!row.tag)
            return top;
        for (int j = 0; j < top->childCount(); ++j)
            if (top->child(j)->text(0) == *row.tag)
                return top->child(j);
        return nullptr;
    }
    return nullptr;
}

// Scrolls so that `item` stands `top` pixels below the view's top, or as near as the rows allow.
void scroll_to(QTreeWidget &tree, const QTreeWidgetItem *item, int top)
{
    tree.scrollToItem(item, QAbstractItemView::PositionAtTop);
    QScrollBar *bar = tree.verticalScrollBar();
    // One row (or pixel) at a time: rows may differ in height.
    while (bar->value() > bar->minimum() && tree.visualItemRect(item).top() < top)
        bar->setValue(bar->value() - 1);
    // The row may not fit at its old place, for instance in a lower view; then it is brought fully
    // into sight instead.
    if (tree.visualItemRect(item).bottom() >= tree.viewport()->height())
        tree.scrollToItem(item, QAbstractItemView::EnsureVisible);
}

} // namespace

QSet<QString> expanded_groups(const QTreeWidget &tree)
{
    QSet<QString> groups;
    for (int r = 0; r < tree.topLevelItemCount(); ++r)
        if (tree.topLevelItem(r)->isExpanded())
            groups.insert(tree.topLevelItem(r)->text(0));
    return groups;
}

void expand_only(QTreeWidget &tree, const QSet<QString> &groups)
{
    for (int r = 0; r < tree.topLevelItemCount(); ++r) {
        QTreeWidgetItem *group = tree.topLevelItem(r);
        // Rows without children are left as they are.
        if (group->childCount() > 0)
            group->setExpanded(groups.contains(group->text(0)));
    }
}

TreePlace with_current_row(const QTreeWidget &tree, TreePlace held)
{
    if (const QTreeWidgetItem *item = tree.currentItem()) {
        if (const QTreeWidgetItem *parent = item->parent())
            held.current = TreePlace::Row { parent->text(0), item->text(0) };
        else
            held.current = TreePlace::Row { item->text(0), std::nullopt };
        // A current row scrolled out of view comes back at the view's edge.
        const QRect rect = tree.visualItemRect(item);
        // In a view 300 pixels high, a 20-pixel row is held between 0 and 280: a top of -45
        // becomes 0, and 500 becomes 280. The inner max covers a row taller than the view, since
        // std::clamp needs its upper bound not below its lower one.
        held.current_top = std::clamp(rect.top(), 0, std::max(0, tree.viewport()->height() - rect.height()));
    }
    return held;
}

void restore_tree_place(QTreeWidget &tree, const TreePlace &place)
{
    // The groups come before the scrolling, because opening or closing one above the row would
    // move it again.
    expand_only(tree, place.expanded);
    if (!place.current)
        return;
    if (QTreeWidgetItem *item = find_row(tree, *place.current)) {
        tree.setCurrentItem(item);
        scroll_to(tree, item, place.current_top);
    }
}

} // namespace kestrova
