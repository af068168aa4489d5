#pragma once

#include "metadata/file_comparison.h"
#include "metadata/tree_rows.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {

// The result tree's parts: its columns, the items that show the rows, the delegate that paints
// their cells, and where the user stands in the tree, kept across files.

// What a column of the tree shows of each tag: its name, its ID, its value and its raw value, of
// this file, or, while comparing, of the other file.
enum class TagCell { Tag, Id, Value, RawValue, OtherValue, OtherRawValue };

// The columns of a view, of one file's rows or of a comparison's: "Tag", "ID" with IDs, the value
// ("Value", or "This File" and "Other File"), each followed by its raw value with raw values
// ("Raw Value", or "This File (Raw)" and "Other File (Raw)").
[[nodiscard]] std::vector<TagCell> tag_cells(const TagView &view, bool compared);

// Gives a new result tree its first columns, "Tag" (300 pixels) and "Value", and lets the first
// value column take up what the user gives or takes from the columns before it (dragging their
// borders), so that the values keep the rest of the width.
void set_up_tag_columns(QTreeWidget &tree);

// Gives `tree` the columns of `cells` when it has others, each as tag_cells names it, without a
// tooltip. The tag's column and the ID's keep their width, a new ID or raw value column gets one
// of its own, and the values share the rest; the last column takes whatever is left, and the user
// may drag every border. Columns that stay the same keep the widths the user gave them.
void set_tag_cells(QTreeWidget &tree, const std::vector<TagCell> &cells);

// What `tree`'s `column` shows; a tree without columns set shows a tag and its value.
[[nodiscard]] TagCell cell_of(const QTreeWidget &tree, int column);

// What Copy Value copies and Show Value shows of a tag from one of its cells, whole, and the key
// it is shown under: its value ("EXIF:IFD0:Orientation"), or from a raw value's cell its raw value
// ("EXIF:IFD0:Orientation#"), which is the value itself where the tag has none of its own.
struct CellValue {
    QString key;
    QString text;
    bool operator==(const CellValue &) const = default;
};
[[nodiscard]] CellValue cell_value(QStringView ns, const TagRow &tag, TagCell cell);
// The same of a compared tag: this file's, or from the other file's cells the other's (from the
// tag's and the ID's, this file's where it has the tag), its key followed by " (This File)" or
// " (Other File)"; nothing where that file lacks the tag.
[[nodiscard]] std::optional<CellValue> compared_cell_value(QStringView ns, const ComparedTag &tag, TagCell cell);

// The tree's item for a top-level row, with an item for each of its tags, which shows in each
// column what cell_of says, read from the row (it copies no text). A tag's cells are read by
// screen readers as they are shown, its value and raw value bounded as in the cell, since a value
// may be megabytes long; the tag's cell also carries the value, and the ID and the raw value where
// they are shown, as its description, so that the row is read as its tag and its value wherever
// the reader stands in it.
[[nodiscard]] QTreeWidgetItem *top_level_item(const TopLevelRow &row);

// The tree's top-level items for a comparison's rows, in its order: each status (the other
// file's named so), then each namespace with an item for each of its tags, which shows the tag,
// this file's value and the other file's, and their IDs and raw values where the columns show
// them. A value that a file lacks shows "—", which a screen reader reads as "not in this file" or
// "not in the other file"; a tag that differs is marked, not by colour alone: its values are bold
// and its tag cell carries a sign (cell_sign_role), and the tag cell's description tells how it
// stands and both values.
[[nodiscard]] QList<QTreeWidgetItem *> compared_items(const FileComparison &comparison);

// The role of a sign that a cell shows before its text (compared_items' mark of a difference).
inline constexpr int cell_sign_role = Qt::UserRole + 1;
// The role that tells whether a row's current cell is framed, as where its cells hold different
// things to take (compared_items' tags); the selection covers the row whole.
inline constexpr int framed_current_cell_role = Qt::UserRole + 2;
// The roles that mark, for the step after, a tag made current in the held row's stead and the
// group opened to show it (restore_tree_place).
inline constexpr int stand_in_role = Qt::UserRole + 3;
inline constexpr int opened_for_stand_in_role = Qt::UserRole + 4;
// The role of a cell's text whole, where the cell shows it cut (a value past the cut).
inline constexpr int whole_text_role = Qt::UserRole + 5;

// Lets each status row of `tree` (a top-level row without children: "No metadata found.", the
// error) span every column, so that the 300-pixel "Tag" column does not cut its text off.
void span_status_rows(QTreeWidget &tree);

// Paints and measures each cell from its bounded text, after its sign if it has one, and frames
// the current cell where its row asks for it; shows the text of a cell that does not show it
// whole (cut, or wider than the cell) in a tooltip, whole (whole_text_role) as value_tooltip
// bounds it. The item keeps its full text.
class CellTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] QString displayText(const QVariant &value, const QLocale &locale) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// The two views of the tags that the user may switch on besides their names and values, "Show
// Tag IDs" and "Show Raw Values": checkable actions of `window`, off at first in every run and
// never saved, which the tree's menu offers (add_to) and so does the menu of `tree`'s header (a
// right click on "Tag" or "Value"). A switch calls `changed` with the view as it was before.
class TagViews : public QObject {
public:
    TagViews(QWidget *window, QTreeWidget *tree, std::function<void(const TagView &before)> changed);

    [[nodiscard]] const TagView &view() const { return view_; }
    // Puts the actions as `view` says, without calling `changed`: for a switch that was refused.
    void set_view(const TagView &view);
    void add_to(QMenu &menu) const;

private:
    void switched();

    QAction *ids_ = nullptr;
    QAction *raw_values_ = nullptr;
    std::function<void(const TagView &)> changed_;
    TagView view_;
};

// Where the user stands in a result tree, by name, so that the tree of another file can be put
// the same way: the groups open (by namespace), the row the user holds current (by namespace and
// tag) and the first row in view.
struct TreePlace {
    struct Row {
        QString top; // the namespace, or a status row's text
        std::optional<QString> tag;
        bool operator==(const Row &) const = default;
    };
    QSet<QString> expanded;
    std::optional<Row> current;
    int current_top = 0; // where the current row stood in the tree's view, in pixels
    std::optional<Row> first_shown {}; // the row at the top of the view
};

// The groups of `tree` that are expanded, by their namespace.
[[nodiscard]] QSet<QString> expanded_groups(const QTreeWidget &tree);
// Expands the groups of `tree` that `groups` names, and collapses the others.
void expand_only(QTreeWidget &tree, const QSet<QString> &groups);

// `held` with the current row of `tree`, where it stands in the view, and the first row in view.
// Without a current row the held one stays, and so it does while the current row is the one
// that restore_tree_place put in its stead: a file without that group or tag loses it for the
// next file neither. The groups open are left as held, but for one opened only for that row:
// which of them the user opened, not a filter, the find bar knows (FindBar::user_expansion).
[[nodiscard]] TreePlace with_current_row(const QTreeWidget &tree, TreePlace held);

// Opens the groups of `place` in `tree` and closes the others; makes its row current, where it
// stood in the view as far as the tree lets it. A tree without that tag has its stand-in made
// current there: the first tag in the tree's order, not hidden, of the same name in another
// group (ExifIFD:ISO held, Composite's ISO). A tree with neither shows the row that was first in
// view at the top, where it has that row.
void restore_tree_place(QTreeWidget &tree, const TreePlace &place);

} // namespace kestrova
