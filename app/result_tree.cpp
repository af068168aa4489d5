#include "app/result_tree.h"

#include "app/shown_text.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFont>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <numeric>
#include <utility>

namespace kestrova {
namespace {

// Where a tree keeps which cell each of its columns shows: in its header's item.
constexpr int tag_cell_role = Qt::UserRole + 6;

constexpr int id_width = 100;
constexpr int raw_value_width = 130;
constexpr int least_value_width = 100;

constexpr QStringView missing_value = u"\u2014";
constexpr QStringView difference_sign = u"\u2260";

bool is_value(TagCell cell) { return cell == TagCell::Value || cell == TagCell::OtherValue; }
bool is_raw_value(TagCell cell) { return cell == TagCell::RawValue || cell == TagCell::OtherRawValue; }

QString header_text(TagCell cell, bool compared)
{
    switch (cell) {
    case TagCell::Tag:
        return QStringLiteral("Tag");
    case TagCell::Id:
        return QStringLiteral("ID");
    case TagCell::Value:
        return compared ? QStringLiteral("This File") : QStringLiteral("Value");
    case TagCell::RawValue:
        return compared ? QStringLiteral("This File (Raw)") : QStringLiteral("Raw Value");
    case TagCell::OtherValue:
        return QStringLiteral("Other File");
    case TagCell::OtherRawValue:
        return QStringLiteral("Other File (Raw)");
    }
    return {};
}

std::vector<TagCell> cells_of(const QTreeWidget &tree)
{
    std::vector<TagCell> cells;
    for (int column = 0; column < tree.columnCount(); ++column)
        cells.push_back(cell_of(tree, column));
    return cells;
}

// What the tree of `item` shows in `column`, or before the item is in a tree what a new one shows.
TagCell shown_cell(const QTreeWidgetItem &item, int column)
{
    const QTreeWidget *tree = item.treeWidget();
    if (tree == nullptr)
        return column == 0 ? TagCell::Tag : TagCell::Value;
    return cell_of(*tree, column);
}

// Whether the tree of `item` has a column for `cell`.
bool shows(const QTreeWidgetItem &item, TagCell cell)
{
    const QTreeWidget *tree = item.treeWidget();
    if (tree == nullptr)
        return false;
    for (int column = 0; column < tree->columnCount(); ++column)
        if (cell_of(*tree, column) == cell)
            return true;
    return false;
}

bool is_other(TagCell cell) { return cell == TagCell::OtherValue || cell == TagCell::OtherRawValue; }

// The cell of the other file's tag as its own rows would show it.
TagCell own_cell(TagCell cell)
{
    return cell == TagCell::OtherValue ? TagCell::Value : cell == TagCell::OtherRawValue ? TagCell::RawValue : cell;
}

// The file's tag that a compared tag's cell shows: on the tag's and the ID's cells this file's,
// if it has the tag.
const std::optional<TagRow> &row_of(const ComparedTag &tag, TagCell cell)
{
    if (is_other(cell) || ((cell == TagCell::Tag || cell == TagCell::Id) && !tag.this_row))
        return tag.other_row;
    return tag.this_row;
}

// The text of one of a tag's cells that shows its own file's tag (Tag, Id, Value, RawValue): as
// the cell shows it, cut, or whole; empty for an ID or a raw value that the tag does not have.
QString own_cell_text(const TagRow &tag, TagCell cell, bool whole)
{
    switch (cell) {
    case TagCell::Tag:
        return tag.tag;
    case TagCell::Id:
        return tag.id() != nullptr ? *tag.id() : QString();
    case TagCell::Value:
        return tag.shown_value(whole);
    case TagCell::RawValue:
        if (const QString *raw = tag.raw_value(whole))
            return *raw;
        return {};
    case TagCell::OtherValue:
    case TagCell::OtherRawValue:
        break;
    }
    return {};
}

// The whole text of a cell that shows it cut; nothing for one that shows it whole.
QVariant whole_text(const TagRow &tag, TagCell cell)
{
    if (cell == TagCell::Value && tag.texts && !tag.texts->value_uncut.isNull())
        return tag.texts->value_uncut;
    if (cell == TagCell::RawValue && tag.raw_value(true) != tag.raw_value(false))
        return *tag.raw_value(true);
    return {};
}

QString bounded_cell_text(const QString &text) { return bounded_text(text, cell_character_limit, cell_line_limit); }

// A tag's value as a screen reader hears it beside its tag: bounded as in the cell, and its ID and
// its raw value where `item`'s tree shows them.
QString spoken_value(const TagRow &tag, const QTreeWidgetItem &item)
{
    QString spoken = bounded_cell_text(tag.value);
    if (const QString *id = tag.id(); id != nullptr && shows(item, TagCell::Id))
        spoken += QStringLiteral(", ID ") + *id;
    if (const QString *raw = tag.raw_value(); raw != nullptr && shows(item, TagCell::RawValue))
        spoken += QStringLiteral(", raw value ") + bounded_cell_text(*raw);
    return spoken;
}

// A tag of one file's rows. It holds the row, whose texts it shares, and no text of its own.
class TagItem : public QTreeWidgetItem {
public:
    explicit TagItem(TagRow tag)
        : QTreeWidgetItem(UserType)
        , tag_(std::move(tag))
    {
    }

    [[nodiscard]] QVariant data(int column, int role) const override
    {
        const TagCell cell = shown_cell(*this, column);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return own_cell_text(tag_, cell, false);
        case whole_text_role:
            return whole_text(tag_, cell);
        case Qt::AccessibleTextRole:
            if (cell == TagCell::Value || cell == TagCell::RawValue)
                return bounded_cell_text(own_cell_text(tag_, cell, false));
            break;
        case Qt::AccessibleDescriptionRole:
            if (cell == TagCell::Tag)
                return spoken_value(tag_, *this);
            break;
        default:
            break;
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    TagRow tag_;
};

// A tag of a comparison: its tag, this file's value and the other's, "—" for a value a file
// lacks, and their IDs and raw values. It holds the compared tag, whose rows' texts it shares.
class ComparedTagItem : public QTreeWidgetItem {
public:
    explicit ComparedTagItem(ComparedTag tag)
        : QTreeWidgetItem(UserType + 1)
        , tag_(std::move(tag))
    {
    }

    [[nodiscard]] QVariant data(int column, int role) const override
    {
        const TagCell cell = shown_cell(*this, column);
        const bool differs = tag_.state != TagState::Same;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text(cell);
        case whole_text_role:
            if (const std::optional<TagRow> &row = row_of(cell); row && cell != TagCell::Tag)
                return whole_text(*row, own_cell(cell));
            break;
        case cell_sign_role:
            return cell == TagCell::Tag && differs ? difference_sign.toString() : QVariant();
        case framed_current_cell_role:
            return true;
        case Qt::FontRole:
            if ((is_value(cell) || is_raw_value(cell)) && differs && row_of(cell)) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            break;
        case Qt::AccessibleTextRole:
            if (is_value(cell) || is_raw_value(cell))
                return row_of(cell) ? bounded_cell_text(text(cell))
                                    : QString(is_other(cell) ? QStringLiteral("not in the other file")
                                                             : QStringLiteral("not in this file"));
            break;
        case Qt::AccessibleDescriptionRole:
            if (cell == TagCell::Tag)
                return description();
            break;
        default:
            break;
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    [[nodiscard]] const std::optional<TagRow> &row_of(TagCell cell) const { return kestrova::row_of(tag_, cell); }
    [[nodiscard]] QString text(TagCell cell) const
    {
        if (cell == TagCell::Tag)
            return tag_.tag;
        const std::optional<TagRow> &row = row_of(cell);
        if (!row)
            return missing_value.toString();
        QString shown = own_cell_text(*row, own_cell(cell), false);
        // An ID that differs between the two files, which few tags have, is shown for both.
        if (cell == TagCell::Id && tag_.this_row && tag_.other_row) {
            const QString other = own_cell_text(*tag_.other_row, TagCell::Id, false);
            if (other != shown)
                shown += QStringLiteral(" (other file: %1)").arg(other);
        }
        return shown;
    }
    // How the tag stands, and its values: what the row says wherever a screen reader stands in it.
    [[nodiscard]] QString description() const
    {
        const auto value = [this](const std::optional<TagRow> &row) { return spoken_value(*row, *this); };
        switch (tag_.state) {
        case TagState::Different:
            return QStringLiteral("Different. This file: %1. Other file: %2")
                .arg(value(tag_.this_row), value(tag_.other_row));
        case TagState::OnlyInThisFile:
            return QStringLiteral("Only in this file: %1").arg(value(tag_.this_row));
        case TagState::OnlyInOtherFile:
            return QStringLiteral("Only in the other file: %1").arg(value(tag_.other_row));
        case TagState::Same:
            break;
        }
        return QStringLiteral("The same in both: %1").arg(value(tag_.this_row));
    }

    ComparedTag tag_;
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

std::vector<TagCell> tag_cells(const TagView &view, bool compared)
{
    std::vector<TagCell> cells { TagCell::Tag };
    if (view.ids)
        cells.push_back(TagCell::Id);
    cells.push_back(TagCell::Value);
    if (view.raw_values)
        cells.push_back(TagCell::RawValue);
    if (compared) {
        cells.push_back(TagCell::OtherValue);
        if (view.raw_values)
            cells.push_back(TagCell::OtherRawValue);
    }
    return cells;
}

void set_up_tag_columns(QTreeWidget &tree)
{
    set_tag_cells(tree, tag_cells({}, false));
    tree.setColumnWidth(0, 300);
    QObject::connect(tree.header(), &QHeaderView::sectionResized, &tree, [&tree](int column, int before, int after) {
        const std::vector<TagCell> cells = cells_of(tree);
        const auto first_value = std::find_if(cells.begin(), cells.end(), is_value);
        const int value = static_cast<int>(first_value - cells.begin());
        // The last column, if it is the value's, takes up the rest itself.
        if (column >= value || value + 1 >= static_cast<int>(cells.size()))
            return;
        QHeaderView *header = tree.header();
        header->resizeSection(
            value, std::max(header->minimumSectionSize(), header->sectionSize(value) - (after - before)));
    });
}

void set_tag_cells(QTreeWidget &tree, const std::vector<TagCell> &cells)
{
    const std::vector<TagCell> before = cells_of(tree);
    if (before == cells)
        return;
    std::vector<int> widths;
    for (const TagCell cell : cells) {
        const auto kept = std::find(before.begin(), before.end(), cell);
        if (is_value(cell))
            widths.push_back(0);
        else if (kept != before.end())
            widths.push_back(tree.columnWidth(static_cast<int>(kept - before.begin())));
        else
            widths.push_back(cell == TagCell::Id ? id_width : raw_value_width);
    }
    const bool compared = std::find(cells.begin(), cells.end(), TagCell::OtherValue) != cells.end();
    const int count = static_cast<int>(cells.size());
    // The header stretches its last column only as far down as the width it had when it became
    // the last: it is made the last at the least width, and stretched from there.
    QHeaderView *header_view = tree.header();
    header_view->setStretchLastSection(false);
    tree.setColumnCount(count);
    QTreeWidgetItem *header = tree.headerItem();
    for (int column = 0; column < count; ++column) {
        header->setText(column, header_text(cells[column], compared));
        header->setData(column, tag_cell_role, static_cast<int>(cells[column]));
        header->setData(column, Qt::ToolTipRole, {});
    }
    const auto values = static_cast<int>(std::count_if(cells.begin(), cells.end(), is_value));
    const int rest = tree.viewport()->width() - std::accumulate(widths.begin(), widths.end(), 0);
    for (int column = 0; column + 1 < count; ++column)
        tree.setColumnWidth(column, widths[column] > 0 ? widths[column] : std::max(least_value_width, rest / values));
    header_view->resizeSection(count - 1, header_view->minimumSectionSize());
    header_view->setStretchLastSection(true);
}

CellValue cell_value(QStringView ns, const TagRow &tag, TagCell cell)
{
    const QString key = ns.toString() + u':' + tag.tag;
    if (const QString *raw = tag.raw_value(true); raw != nullptr && own_cell(cell) == TagCell::RawValue)
        return { key + u'#', *raw };
    return { key, tag.whole_value() };
}

std::optional<CellValue> compared_cell_value(QStringView ns, const ComparedTag &tag, TagCell cell)
{
    const std::optional<TagRow> &row = row_of(tag, cell);
    if (!row)
        return std::nullopt;
    CellValue value = cell_value(ns, *row, cell);
    value.key += &row == &tag.this_row ? QStringLiteral(" (This File)") : QStringLiteral(" (Other File)");
    return value;
}

TagCell cell_of(const QTreeWidget &tree, int column)
{
    const QVariant cell = tree.headerItem()->data(column, tag_cell_role);
    if (!cell.isValid())
        return column == 0 ? TagCell::Tag : TagCell::Value;
    return static_cast<TagCell>(cell.toInt());
}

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
    const QVariant whole = index.data(whole_text_role);
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    QString tooltip;
    if (whole.isValid() || bounded_text(text, cell_character_limit, cell_line_limit) != text
        || !fits_the_cell(shown, view))
        tooltip = value_tooltip(whole.isValid() ? whole.toString() : text);
    QToolTip::showText(event->globalPos(), tooltip, view->viewport(), option.rect);
    event->setAccepted(!tooltip.isEmpty());
    return event->isAccepted();
}

TagViews::TagViews(QWidget *window, QTreeWidget *tree, std::function<void(const TagView &before)> changed)
    : QObject(window)
    , changed_(std::move(changed))
{
    const auto checkable = [this, window](const QString &text) {
        auto *action = new QAction(text, window);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, &TagViews::switched);
        return action;
    };
    raw_values_ = checkable(QStringLiteral("Show Raw Values"));
    ids_ = checkable(QStringLiteral("Show Tag IDs"));
    QHeaderView *header = tree->header();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint &position) {
        QMenu menu(header);
        add_to(menu);
        menu.exec(header->viewport()->mapToGlobal(position));
    });
}

void TagViews::set_view(const TagView &view)
{
    view_ = view;
    raw_values_->setChecked(view.raw_values);
    ids_->setChecked(view.ids);
}

void TagViews::add_to(QMenu &menu) const
{
    menu.addAction(raw_values_);
    menu.addAction(ids_);
}

void TagViews::switched()
{
    const TagView before = std::exchange(view_, TagView { false, ids_->isChecked(), raw_values_->isChecked() });
    if (view_ != before)
        changed_(before);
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
