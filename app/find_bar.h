#pragma once

#include "app/result_tree.h"
#include "metadata/file_comparison.h"
#include "metadata/tag_filter.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

class QLineEdit;
class QTreeWidget;

namespace kestrova {

class CountLabel;

// The one-line find bar above the result tree. As one types, the tree shows only the rows that
// the text's words match (TagFilter), the others hidden in place, and the bar says how many tags
// are shown. While a filter is on every shown group is expanded; when it goes, the groups the
// user had expanded return. The current row stays current and in view; when the filter hides it,
// the view shows the first rows shown. Escape in the field or, while the bar is open, in the tree
// clears the text, then closes the bar. Its parts are found by their object names ("find_bar",
// "find_field", "find_count", "find_close").
class FindBar : public QWidget {
public:
    // The rows that the tree shows, one item for each, in order: a file's, or a comparison's.
    using Rows = std::variant<const TreeRows *, const FileComparison *>;

    // `rows` gives the rows that `tree` shows now, which a filter's rule (shown_rows) then hides
    // and shows.
    FindBar(QTreeWidget *tree, std::function<Rows()> rows);

    // Shows the bar with the focus in its field and its text selected.
    void open();
    // Clears the filter, hides the bar and gives the tree the focus.
    void close_bar();

    // The filter whose rows the tree shows. A new text typed is painted in the field at once; its
    // rows are worked out a part at a time between the window's other events and shown once the
    // keys pause, so that typing stays ahead of a large tree; the keys that come meanwhile make
    // one new text.
    [[nodiscard]] const TagFilter &filter() const { return filter_; }
    // Whether a text typed is still to filter the rows.
    [[nodiscard]] bool is_filtering() const { return run_.has_value(); }
    // Makes the filter look at the IDs and raw values that `view` shows, from the next apply.
    void set_view(const TagView &view);
    // Filters the rows the tree shows now with the field's text, at once; to be called whenever
    // the tree was given new rows.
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
    // A text's rows being worked out, the rows before `row`, and `tag` tags of it, done.
    struct FilterRun {
        TagFilter filter;
        ShownRows shown;
        std::size_t row = 0;
        std::size_t tag = 0;

        // Works out the rows of at most `tags` more tags; true once every row's are known.
        bool work_out(const Rows &rows, std::size_t tags);
    };

    void text_changed(const QString &text);
    // Works out more of the running text's rows, for `slice_ms` or to the end, and shows them
    // once they are all known and the keys have paused (or at once, to the end).
    void run_on(std::optional<int> slice_ms);
    // Makes `next` the filter, shows its rows (`shown`, when they are known) and keeps the user's
    // place.
    void take(TagFilter next, std::optional<ShownRows> shown);
    // Makes `next` the filter, noting the user's groups as a filter comes on.
    void adopt(TagFilter next);
    // Hides and shows the tree's rows as the filter says (`known`, when it is), with the count.
    void show_filtered(std::optional<ShownRows> known);
    void rows_changed();
    // Clears the text, or closes the bar when it has none.
    void escape();
    void focus_first_shown_tag();
    void keep_current_row_in_view();

    QTreeWidget *tree_;
    std::function<Rows()> rows_;
    QLineEdit *field_ = nullptr;
    CountLabel *count_ = nullptr;
    TagFilter filter_;
    TagView view_;
    std::optional<FilterRun> run_;
    QTimer run_ticks_; // the next part of the run, once the event loop has had its turn
    QElapsedTimer typed_; // since the last key that changed the text's words
    // The rows the tree does not hide, and the tags of each group that it does not hide within
    // it; none when it hides nothing (new rows hide nothing).
    std::optional<ShownRows> applied_;
    // While a filter is on: the groups the user had expanded.
    std::optional<QSet<QString>> user_expansion_;
};

} // namespace kestrova
