#pragma once

#include "tree_rows.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova {

// The main window: header, file choice, file label, result tree, help and clipboard export.
class ExifViewerApp : public QWidget {
public:
    // Shows a file-open dialog and returns the chosen path, or an empty text when cancelled.
    using FileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &filter)>;

    ExifViewerApp();

    void select_file();
    void show_help();
    void copy_output_to_clipboard();
    void extract_metadata(const QString &file_path);
    [[nodiscard]] QStringList recurse_items(const QTreeWidgetItem *item) const;

    // The three outcomes of an extraction, each replacing the whole content of result_tree.
    void _show_no_metadata();
    void _show_error(const QString &message);
    void _populate_tree(const TreeRows &rows);

    // Replaces the file dialog, so that tests can choose without one.
    void set_file_chooser(FileChooser chooser);

    QLabel *file_label = nullptr;
    QTreeWidget *result_tree = nullptr;

private:
    void _setup_ui();
    [[nodiscard]] QHBoxLayout *_create_header();
    [[nodiscard]] QPushButton *_create_file_select_button();
    [[nodiscard]] QTreeWidget *_create_result_tree();
    [[nodiscard]] QPushButton *_create_copy_button();

    FileChooser file_chooser_;
};

} // namespace kestrova
