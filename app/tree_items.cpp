/*
 * Builds the tree's items from metadata rows: a top-level item that owns one TagItem for each
 * child row, and lets childless rows span the columns. Spanning is a separate, later step, because
 * setFirstColumnSpanned has no effect on an item that is not yet in a tree.
 */
#include "app/tree_items.h"

#include "app/cell_text_delegate.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace kestrova {
namespace {

class TagItem : public QTreeWidgetItem {
public:
    explicit TagItem(const TagRow &tag)
        : QTreeWidgetItem(QStringList { tag.tag, tag.value }, UserType)
    {
    }

    [[nodiscard]] QVariant data(int column, int role) const override
    {
        // text(1) asks for the display role, which goes on to the base class, so this does not
        // call itself without end.
        if ((role == Qt::AccessibleTextRole && column == 1) || (role == Qt::AccessibleDescriptionRole && column == 0))
            return bounded_text(text(1), cell_character_limit, cell_line_limit);
        return QTreeWidgetItem::data(column, role);
    }
};

} // namespace

QTreeWidgetItem *top_level_item(const TopLevelRow &row)
{
    auto *item = new QTreeWidgetItem(QStringList { row.text });
    QList<QTreeWidgetItem *> tags;
    tags.reserve(static_cast<qsizetype>(row.children.size()));
    for (const TagRow &tag : row.children)
        tags.append(new TagItem(tag));
    item->addChildren(tags);
    return item;
}

void span_status_rows(QTreeWidget &tree)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree.topLevelItem(i);
        if (row->childCount() == 0)
            row->setFirstColumnSpanned(true);
    }
}

} // namespace kestrova
