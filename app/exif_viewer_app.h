#pragma once

#include "app/folder_listing.h"
#include "app/result_tree.h"
#include "app/window_extraction.h"
#include "exiftool/file_path.h"
#include "metadata/clipboard_text.h"
#include "metadata/outcome.h"
#include "metadata/tree_rows.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace kestrova {

class CompareBar;
class FindBar;
class NotificationLabel;

// The main window: header, file choice, file label, compare bar, find bar, result tree, help and
// clipboard export. Files come from the dialog, the command line or a drop, or are the next or the
// previous one of the shown file's folder; every copy is made from the rows it shows, not read
// back from the tree. The shown file can be compared with another one, chosen in the dialog or
// the file shown before; then the tree and every copy show the comparison, until the user ends it
// or opens a file by the dialog, a drop or an argument. Its parts are found by their object names
// ("result_tree", "file_label", "select_button", "help_button", "copy_button", "logo_label").
class ExifViewerApp : public QWidget {
public:
    // Shows a file-open dialog and returns the chosen path, or an empty text when cancelled.
    // `selected_filter` is the filter shown first, and becomes the one the user chose.
    using FileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &directory,
        const QString &filter, QString *selected_filter)>;

    ExifViewerApp();

    // What the buttons do.
    void select_file();
    void show_help();
    void copy_output_to_clipboard();

    // What the command line names, from the current folder: a file opens; a folder opens the
    // file dialog in it.
    void open_argument(const FilePath &argument);
    // Shows the file that `extraction` reads, begun before the window was shown: its name at
    // once, its rows once ExifTool has answered, from the event loop.
    void open_started(WindowExtraction extraction);
    // Shows the outcome of an extraction, as the window does once ExifTool has answered.
    void show_rows(ExtractionOutcome outcome);
    // Replaces the file dialog, so that tests can choose without one.
    void set_file_chooser(FileChooser chooser);
    // Replaces when an extraction shows what goes on, so that tests need not wait for the clock.
    void set_extraction_times(const ExtractionTimes &times) { extraction_times_ = times; }
    // Shows the next or the previous file of the shown file's folder, where the user stood in
    // the tree; at either end a note says so and nothing opens. Nothing before a file is shown.
    void step_file(FolderStep step);

private:
    void _setup_ui();
    [[nodiscard]] QHBoxLayout *_create_header();
    [[nodiscard]] QPushButton *_create_file_select_button();
    [[nodiscard]] QTreeWidget *_create_result_tree();
    [[nodiscard]] QPushButton *_create_copy_button();
    void _create_actions();

    void select_file_in(const QString &directory);
    // Shows the file `path` as if it had been chosen in the dialog.
    void open_file(const FilePath &path);
    // Shows the file `path`, which stands at `place` in its folder when that could be read, and
    // once its rows are in the tree puts the user at `restore`, if any: where they stood in the
    // file they stepped from.
    void show_file(const FilePath &path, const std::optional<FolderPlace> &place, std::optional<TreePlace> restore);
    // Reads the file of `extraction` (at `place` in its folder) and shows its outcome, then puts
    // the user at `restore`, if any. Until ExifTool answers the window shows what it showed, for
    // a while (ExtractionTimes), and then the file's name over an empty tree.
    void extract_metadata(
        WindowExtraction extraction, const std::optional<FolderPlace> &place, std::optional<TreePlace> restore);
    // The file's name in the label, and an empty tree until its rows come; after a step, heard
    // with its place.
    void show_new_file(const FilePath &path, const std::optional<FolderPlace> &place, bool stepped);
    void show_file_label(const FilePath &path, const std::optional<FolderPlace> &place);
    // Reads `file_path` while the window paints on, showing what it shows, and takes no input.
    // Nothing when the window was closed meanwhile, or the application quits: then nothing may
    // follow.
    [[nodiscard]] std::optional<ExtractionOutcome> extract_file(const FilePath &file_path);
    // Replaces the whole content of result_tree with the outcome's rows (an error's row first,
    // then what was read of the file), from which every copy is then made.
    void _populate_tree(ExtractionOutcome outcome);

    // Copy, "Copy Value" and "Show Value…" of the row selected in the tree; nothing without one.
    // The keys stay with these even then: the tree would copy the text of its current cell.
    void copy_selected_row();
    void copy_selected_value();
    void show_selected_value();
    // What Copy Value copies and Show Value shows: the value, whole, of the cell the user is on.
    [[nodiscard]] std::optional<CellValue> selected_value() const;
    void copy_shown_rows();
    void show_tree_menu(const QPoint &position);

    // "Compare With…" and "Compare With Previous File": the comparison of the shown file with
    // the other one, which stays the reference when the user steps to the next file.
    void compare_with_chosen_file();
    void compare_with_previous_file();
    void start_comparison(const FilePath &other_path, ExtractionOutcome other);
    // Back to the file's own rows, where the user stood.
    void end_comparison();
    // After "Show Tag IDs" or "Show Raw Values" was switched from `before`: the tree and every
    // copy show the new view, of the shown file read again where ExifTool has to give more or
    // less (`-l -H`), where the user stood.
    void change_view(const TagView &before);
    [[nodiscard]] std::optional<RowPlace> selected_place() const;

    QLabel *file_label = nullptr;
    QTreeWidget *result_tree = nullptr;
    QPushButton *select_button_ = nullptr;
    FindBar *find_bar_ = nullptr;
    FileChooser file_chooser_;
    QString selected_filter_; // the dialog's filter that the user chose last, kept for the run
    ExtractionTimes extraction_times_;
    ExtractionOutcome shown_; // what result_tree shows, from which every copy is made
    QAction *copy_action_ = nullptr;
    QAction *copy_value_action_ = nullptr;
    QAction *show_value_action_ = nullptr;
    QAction *copy_all_action_ = nullptr;
    QAction *copy_shown_action_ = nullptr;
    QAction *find_action_ = nullptr;
    QAction *next_file_action_ = nullptr;
    QAction *previous_file_action_ = nullptr;
    QAction *compare_action_ = nullptr;
    QAction *compare_previous_action_ = nullptr;
    CompareBar *compare_bar_ = nullptr;
    NotificationLabel *folder_note_ = nullptr; // at either end of the folder, or heard after a step
    FolderListing folder_listing_;
    FilePath shown_file_; // the file whose outcome the tree shows or will show; empty before any
    TreePlace held_place_; // where the user stands in the tree, across steps to other files
    FilePath previous_file_; // the file shown before shown_file_, whose rows are still held
    ExtractionOutcome previous_;
    ReplyForm previous_form_ = ReplyForm::Plain; // what ExifTool was asked for its rows
    TagViews *views_ = nullptr; // what the tree and every copy show of each tag
};

} // namespace kestrova
