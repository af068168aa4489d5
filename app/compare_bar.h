#pragma once

#include "app/result_tree.h"
#include "exiftool/file_path.h"
#include "metadata/clipboard_text.h"
#include "metadata/file_comparison.h"
#include "metadata/outcome.h"
#include "metadata/tag_filter.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;
class QTreeWidget;

namespace kestrova {

class NotificationLabel;

// The bar above the result tree while the shown file is compared with another one, the
// reference, which stays while the user steps from file to file: the counts line ("Compared with
// NAME: …", or why the two could not be compared), which a screen reader hears each time, a
// checkable "Show All Tags" and a close button. While it is on, the tree shows the comparison of
// each file the window hands it with the reference, in three columns ("Tag", "This File", "Other
// File"; with IDs or raw values on, their columns too): by default only the tags that differ; on
// the rows of a tag, Left and Right go from column to column. Its parts are found by their object
// names ("compare_bar", "compare_counts", "compare_all_tags", "compare_close").
class CompareBar : public QWidget {
public:
    // `refilled` is called when the bar has given `tree` new rows itself (Show All Tags), and
    // `end` when the user asks to end the comparison: the close button, Escape in the bar, or in
    // the tree while `find_bar`, which then takes Escape, is hidden. The comparison, its columns
    // and its text show what `view` says as it is when each file is handed over.
    CompareBar(QTreeWidget *tree, const QWidget &find_bar, const TagView &view, std::function<void()> refilled,
        std::function<void()> end);

    // Makes `other` the reference and shows the bar, its tags by default; the window then hands
    // it the shown file's rows (compare).
    void start(const FilePath &other_path, ExtractionOutcome other);
    // Compares the rows of the file `path` with the reference, and tells the counts. When the two
    // can be compared, fills the tree with the comparison (its groups closed) and returns true;
    // otherwise says why and leaves the tree, in its two columns, to the file's own rows.
    [[nodiscard]] bool compare(const FilePath &path, const ExtractionOutcome &rows);
    // The reference's rows read again (with IDs and raw values, or without), for the next compare.
    void replace_reference(ExtractionOutcome other);
    // Hides the bar and forgets the reference; the tree gets its own columns back, for the
    // file's own rows.
    void stop();

    [[nodiscard]] bool is_on() const { return on_; }
    // The reference's path, while the bar is on.
    [[nodiscard]] const FilePath &reference() const { return other_path_; }
    // The part of the comparison the tree shows, while it shows one.
    [[nodiscard]] const FileComparison *shown() const { return comparison_ ? &shown_ : nullptr; }
    // The text of the tags of shown() that `filter` shows, as kestrova-dump --compare prints it
    // with the reference's full path.
    [[nodiscard]] QString text(const TagFilter &filter) const;
    // The value at `place` of shown() in the tree's `column`, whole, as compared_cell_value gives
    // it: this file's, the other's, or on the tag itself and its ID this file's if it has one.
    // Nothing for a value a file lacks.
    [[nodiscard]] std::optional<CellValue> value(RowPlace place, int column) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void show_all_tags();
    void fill_tree();
    void show_columns(bool compared, const FilePath &this_path);
    void announce(const QString &text);

    QTreeWidget *tree_;
    const QWidget &find_bar_;
    const TagView &view_;
    std::function<void()> refilled_;
    std::function<void()> end_;
    NotificationLabel *counts_ = nullptr;
    QToolButton *all_tags_ = nullptr;
    bool on_ = false;
    FilePath other_path_;
    ExtractionOutcome other_;
    std::optional<FileComparison> comparison_; // of the file last handed over, when it could be made
    FileComparison shown_; // the part of it that the tree shows
};

} // namespace kestrova
