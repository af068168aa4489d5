#include "app/result_tree.h"

#include "app/shown_text.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>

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
        if ((role == Qt::AccessibleTextRole && column == 1) || (role == Qt::AccessibleDescriptionRole && column == 0))
            return bounded_text(text(1), cell_character_limit, cell_line_limit);
        return QTreeWidgetItem::data(column, role);
    }
};

constexpr QStringView missing_value = u"\u2014";
constexpr QStringView difference_sign = u"\u2260";

// A tag of a comparison: its tag, this file's value and the other's, "—" for a value a file lacks.
class ComparedTagItem : public QTreeWidgetItem {
public:
    explicit ComparedTagItem(const ComparedTag &tag)
        : QTreeWidgetItem(QStringList { tag.tag, tag.this_value().value_or(missing_value.toString()),
                              tag.other_value().value_or(missing_value.toString()) },
            UserType + 1)
        , state_(tag.state)
    {
    }

    [[nodiscard]] QVariant data(int column, int role) const override
    {
        const bool differs = state_ != TagState::Same;
        switch (role) {
        case cell_sign_role:
            return column == 0 && differs ? difference_sign.toString() : QVariant();
        case framed_current_cell_role:
            return true;
        case Qt::FontRole:
            if (column > 0 && differs && has_value(column)) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            break;
        case Qt::AccessibleTextRole:
            if (column > 0)
                return has_value(column) ? shown_value(column)
                                         : QString(column == 1 ? QStringLiteral("not in this file")
                                                               : QStringLiteral("not in the other file"));
            break;
        case Qt::AccessibleDescriptionRole:
            if (column == 0)
                return description();
            break;
        default:
            break;
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    [[nodiscard]] bool has_value(int column) const
    {
        return column == 1 ? state_ != TagState::OnlyInOtherFile : state_ != TagState::OnlyInThisFile;
    }
    [[nodiscard]] QString shown_value(int column) const
    {
        return bounded_text(text(column), cell_character_limit, cell_line_limit);
    }
    // How the tag stands, and its values: what the row says wherever a screen reader stands in it.
    [[nodiscard]] QString description() const
    {
        switch (state_) {
        case TagState::Different:
            return QStringLiteral("Different. This file: %1. Other file: %2").arg(shown_value(1), shown_value(2));
        case TagState::OnlyInThisFile:
            return QStringLiteral("Only in this file: %1").arg(shown_value(1));
        case TagState::OnlyInOtherFile:
            return QStringLiteral("Only in the other file: %1").arg(shown_value(2));
        case TagState::Same:
            break;
        }
        return QStringLiteral("The same in both: %1").arg(shown_value(1));
    }

    TagState state_;
};

// Whether every line of the cell's (bounded) text fits the width the style gives it.
bool fits_the_cell(const QStyleOptionViewItem &shown, const QWidget *view)
{
    const QStyle *style = view->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &shown, view) + 1;
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, view).width() - 2 * margin;
    const QStringList lines = shown.text.split(QChar::LineSeparator);
    return std::all_of(lines.begin(), lines.end(),
        [&](const QString &line) { return shown.fontMetrics.horizontalAdvance(line) <= width; });
}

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

// The name of a tag, the part of its text after the last ':' ("ISO" of "ExifIFD:ISO").
QStringView tag_name(const QString &tag) { return QStringView(tag).mid(tag.lastIndexOf(u':') + 1); }

// The first tag of `tree`, in its order, whose name is that of `tag`, and that no filter hides.
QTreeWidgetItem *same_name_tag(const QTreeWidget &tree, const QString &tag)
{
    const QStringView name = tag_name(tag);
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree.topLevelItem(i);
        for (int j = 0; !top->isHidden() && j < top->childCount(); ++j)
            if (!top->child(j)->isHidden() && tag_name(top->child(j)->text(0)) == name)
                return top->child(j);
    }
    return nullptr;
}

// Whether `item` is among the rows the tree can show: not hidden, nor its group, which is open.
bool can_be_seen(const QTreeWidgetItem &item)
{
    const QTreeWidgetItem *group = item.parent();
    return !item.isHidden() && (group == nullptr || (group->isExpanded() && !group->isHidden()));
}

TreePlace::Row row_of(const QTreeWidgetItem &item)
{
    if (const QTreeWidgetItem *parent = item.parent())
        return TreePlace::Row { parent->text(0), item.text(0) };
    return TreePlace::Row { item.text(0), std::nullopt };
}

// Scrolls so that `item` stands `top` pixels below the view's top, or as near as the rows allow.
void scroll_to(QTreeWidget &tree, const QTreeWidgetItem *item, int top)
{
    tree.scrollToItem(item, QAbstractItemView::PositionAtTop);
    QScrollBar *bar = tree.verticalScrollBar();
    // One row (or pixel) at a time: rows may differ in height.
    while (bar->value() > bar->minimum() && tree.visualItemRect(item).top() < top)
        bar->setValue(bar->value() - 1);
    if (tree.visualItemRect(item).bottom() >= tree.viewport()->height())
        tree.scrollToItem(item, QAbstractItemView::EnsureVisible);
}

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

QList<QTreeWidgetItem *> compared_items(const FileComparison &comparison)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(comparison.statuses.size() + comparison.namespaces.size()));
    for (const ComparedStatus &status : comparison.statuses)
        items.append(new QTreeWidgetItem(
            QStringList { status.side == ComparedStatus::Side::OtherFile ? QStringLiteral("Other File: ") + status.text
                                                                         : status.text }));
    for (const ComparedNamespace &ns : comparison.namespaces) {
        auto *item = new QTreeWidgetItem(QStringList { ns.text });
        QList<QTreeWidgetItem *> tags;
        tags.reserve(static_cast<qsizetype>(ns.tags.size()));
        for (const ComparedTag &tag : ns.tags)
            tags.append(new ComparedTagItem(tag));
        item->addChildren(tags);
        items.append(item);
    }
    return items;
}

void span_status_rows(QTreeWidget &tree)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree.topLevelItem(i);
        if (row->childCount() == 0)
            row->setFirstColumnSpanned(true);
    }
}

QString CellTextDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.typeId() != QMetaType::QString)
        return QStyledItemDelegate::displayText(value, locale);
    // As the base class does, but on the bounded text only: line feeds become line separators.
    // A bidirectional control is shown, not obeyed: it could reverse the rest of the cell.
    QString shown = bidi_controls_shown(bounded_text(value.toString(), cell_character_limit, cell_line_limit));
    shown.replace(u'\n', QChar::LineSeparator);
    return shown;
}

void CellTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!option.state.testFlag(QStyle::State_HasFocus) || !index.data(framed_current_cell_role).toBool())
        return;
    painter->save();
    painter->setPen(option.palette.color(QPalette::HighlightedText));
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void CellTextDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (const QString sign = index.data(cell_sign_role).toString(); !sign.isEmpty())
        option->text = sign + u' ' + option->text;
}

bool CellTextDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    QString tooltip;
    if (bounded_text(text, cell_character_limit, cell_line_limit) != text || !fits_the_cell(shown, view)) {
        // Metadata is shown as the text it is, never read as markup.
        tooltip = plain_tooltip(bounded_text(text, tooltip_character_limit, tooltip_line_limit));
    }
    QToolTip::showText(event->globalPos(), tooltip, view->viewport(), option.rect);
    event->setAccepted(!tooltip.isEmpty());
    return event->isAccepted();
}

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
        if (group->childCount() > 0)
            group->setExpanded(groups.contains(group->text(0)));
    }
}

TreePlace with_current_row(const QTreeWidget &tree, TreePlace held)
{
    if (const QTreeWidgetItem *item = tree.currentItem()) {
        if (!item->data(0, stand_in_role).toBool()) {
            held.current = row_of(*item);
        } else if (const QTreeWidgetItem *group = item->parent();
                   group != nullptr && group->data(0, opened_for_stand_in_role).toBool()) {
            held.expanded.remove(group->text(0));
        }
        // A current row scrolled out of view comes back at the view's edge.
        const QRect rect = tree.visualItemRect(item);
        held.current_top = std::clamp(rect.top(), 0, std::max(0, tree.viewport()->height() - rect.height()));
    }
    if (const QTreeWidgetItem *first = tree.itemAt(QPoint(0, 0)))
        held.first_shown = row_of(*first);
    return held;
}

void restore_tree_place(QTreeWidget &tree, const TreePlace &place)
{
    expand_only(tree, place.expanded);
    QTreeWidgetItem *item = place.current ? find_row(tree, *place.current) : nullptr;
    if (item == nullptr && place.current && place.current->tag) {
        item = same_name_tag(tree, *place.current->tag);
        if (item != nullptr) {
            item->setData(0, stand_in_role, true);
            if (!item->parent()->isExpanded())
                item->parent()->setData(0, opened_for_stand_in_role, true);
        }
    }
    if (item != nullptr) {
        tree.setCurrentItem(item);
        scroll_to(tree, item, place.current_top);
        return;
    }
    QTreeWidgetItem *first = place.first_shown ? find_row(tree, *place.first_shown) : nullptr;
    if (first != nullptr && can_be_seen(*first))
        tree.scrollToItem(first, QAbstractItemView::PositionAtTop);
}

} // namespace kestrova
