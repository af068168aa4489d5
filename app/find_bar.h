#pragma once

#include "app/result_tree.h"
#include "metadata/tag_filter.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QTreeWidget;

namespace kestrova {

class CountLabel;

// The one-line find bar above the result tree. As one types, the tree shows only the rows that
// the text's words match (TagFilter), the others hidden in place, and the bar says how many tags
// are shown. While a filter is on every shown group is expanded; when it goes, the groups the
// user had expanded return. The current row stays current and in view. Its parts are found by
// their object names ("find_bar", "find_field", "find_count", "find_close").
class FindBar : public QWidget {
public:
    // `shown` tells which of the rows that `tree` shows (one item for each, in order) a filter
    // leaves shown: of a file's rows, or of a comparison's.
    FindBar(QTreeWidget *tree, std::function<ShownRows(const TagFilter &)> shown);

    // Shows the bar with the focus in its field and its text selected.
    void open();
    // Clears the filter, hides the bar and gives the tree the focus.
    void close_bar();

    [[nodiscard]] const TagFilter &filter() const { return filter_; }
    // Filters the rows the tree shows now; to be called whenever the tree was given new rows.
    void apply();

    // The groups (by namespace) the user has expanded, on top of `held`: the groups the tree has
    // take their state from it, the others keep theirs. While a filter is on, the user's are those
    // the tree returns to when it goes, not those the filter opened.
    [[nodiscard]] QSet<QString> user_expansion(QSet<QString> held = {}) const;
    // Where to put the user after a step to another file, whose rows the tree now shows: with a
    // filter on, the groups it shows stay open and `place`'s are kept for when it goes.
    [[nodiscard]] TreePlace place_to_restore(TreePlace place);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void text_changed(const QString &text);
    void focus_first_shown_tag();
    void keep_current_row_in_view();

    QTreeWidget *tree_;
    std::function<ShownRows(const TagFilter &)> shown_;
    QLineEdit *field_ = nullptr;
    CountLabel *count_ = nullptr;
    TagFilter filter_;
    // The rows the tree does not hide, and the tags of each group that it does not hide within
    // it; none when it hides nothing (new rows hide nothing).
    std::optional<ShownRows> applied_;
    // While a filter is on: the groups the user had expanded.
    std::optional<QSet<QString>> user_expansion_;
};

} // namespace kestrova
