// Kept word for word, as Kestrova has always had them, however they might be worded or named
// better: people, their screen readers and their scripts know the texts, and the names are the
// window's own, older than the conventions around them.
// - The texts: the window's title "Kestrova (v4)" (the major version), the title "Kestrova", the
//   buttons "Select Image or Video", "Help" with its tooltip "Show Log Folder Location Guide" and
//   "Copy Output to Clipboard", the label's "No file selected" and "Selected File: ", the help
//   box's title "Help - Log Folder Location Guide" and its text (help_text), and the file
//   dialog's caption "Select Image or Video" and its first filter (images_and_videos). Elsewhere: the
//   tree's "Tag" and "Value" (app/result_tree.cpp), the box "ExifTool Not Found" and its text,
//   "EXIF Tool" and all (app/boxes.cpp), and the tree's rows "No metadata found." and "Failed to
//   extract metadata: " (metadata/outcome.h).
// - The names: the fields file_label and result_tree, and the operations select_file, show_help,
//   copy_output_to_clipboard, extract_metadata, _setup_ui, the _create_… steps and _populate_tree,
//   underscores as they are.
#include "app/exif_viewer_app.h"

#include "app/boxes.h"
#include "app/compare_bar.h"
#include "app/find_bar.h"
#include "app/fixed_window.h"
#include "app/notification_label.h"
#include "app/shown_text.h"
#include "app/window_input.h"
#include "exiftool/exiftool_path.h"
#include "file_types.h"
#include "version.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {
namespace {

const QString images_and_videos
    = QStringLiteral("Images and Videos (*.jpg *.jpeg *.png *.tiff *.bmp *.gif *.mp4 *.mov *.avi *.mkv)");

// The images and videos first, and the default; then every type the desktop offers Kestrova for
// (.tif, .heic, .webp, camera raw files), which the first leaves out; then every file, for the
// many other types ExifTool reads.
QString file_filter()
{
    QString all = QStringLiteral("All Images and Videos (");
    for (const char16_t *extension : listed_extensions)
        all += QStringLiteral("*.") + QString::fromUtf16(extension) + u' ';
    all.back() = u')';
    return images_and_videos + QStringLiteral(";;") + all + QStringLiteral(";;All Files (*)");
}

const QString help_text = QStringLiteral("<b>Help:</b><br><br>Load selected media.<br>View the details.<br>"
                                         "Use the copy to clipboard to copy all items.<br>");

// `relative_path` joined to the resource directory of an installed package or, in a
// development run, to the current working directory.
QString resource_path(const QString &relative_path)
{
    const QString base = packaged_resource_dir().value_or(QDir::currentPath());
    return QDir(base).filePath(relative_path);
}

// The logo at most 80 × 80 logical pixels, from as many pixels as the screen shows there, so that
// it stays sharp on a scaled screen (1.5, 2) instead of being blown up from 80 pixels.
QPixmap logo_pixmap(const QPixmap &source, qreal device_pixel_ratio)
{
    const int side = qRound(80 * device_pixel_ratio);
    QPixmap logo = source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logo.setDevicePixelRatio(device_pixel_ratio);
    return logo;
}

QString open_file_dialog(
    QWidget *parent, const QString &caption, const QString &directory, const QString &filter, QString *selected_filter)
{
    return QFileDialog::getOpenFileName(parent, caption, directory, filter, selected_filter);
}

// A window-wide command with its key, which the tree's menu may offer too; refused while ExifTool
// works (unless_reading).
QAction *window_action(QWidget *window, const QString &text, const QKeySequence &key, std::function<void()> run)
{
    auto *action = new QAction(text, window);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, window, unless_reading(*window, std::move(run)));
    window->addAction(action);
    return action;
}

// A push button named for style sheets and tests that calls `action` on the window when clicked,
// but while ExifTool works (unless_reading).
QPushButton *push_button(
    const QString &text, const QString &object_name, ExifViewerApp *window, void (ExifViewerApp::*action)())
{
    auto *button = new QPushButton(text);
    button->setObjectName(object_name);
    QObject::connect(
        button, &QPushButton::clicked, window, unless_reading(*window, [window, action] { (window->*action)(); }));
    return button;
}

// What the file label is, where its file's place in its folder is not known.
const QString label_description = QStringLiteral("The file whose metadata is shown");

// A note beside the select button about the folder, found by its object name, "folder_note".
NotificationLabel *folder_note(const QString &text, const QWidget &beside, QWidget *window)
{
    NotificationLabel *note = note_beside(text, beside, window);
    note->setObjectName(QStringLiteral("folder_note"));
    return note;
}

} // namespace

ExifViewerApp::ExifViewerApp()
    : file_chooser_(open_file_dialog)
{
    setWindowIcon(QIcon(resource_path(QStringLiteral("Kestrova.ico"))));
    setWindowTitle(QStringLiteral("Kestrova (v%1)").arg(version_major));
    setFixedSize(800, 700);
    present_as_frame(*this);
    _setup_ui();
    _create_actions();
    new FileDropTarget(
        this, unless_reading<const FilePath &>(*this, [this](const FilePath &path) { open_file(path); }));
    new MouseSteps(this, unless_reading<FolderStep>(*this, [this](FolderStep step) { step_file(step); }));
}

void ExifViewerApp::_setup_ui()
{
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(_create_header());
    layout->addSpacing(10);
    select_button_ = _create_file_select_button();
    layout->addWidget(select_button_, 0, Qt::AlignCenter);
    layout->addSpacing(10);

    file_label = new QLabel(QStringLiteral("No file selected"));
    file_label->setObjectName(QStringLiteral("file_label"));
    // A file name is shown as it is, never read as markup.
    file_label->setTextFormat(Qt::PlainText);
    file_label->setAlignment(Qt::AlignCenter);
    // A long path neither widens the fixed window nor wraps: it is cut off at both ends.
    file_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    file_label->setAccessibleDescription(label_description);
    layout->addWidget(file_label);
    layout->addSpacing(10);

    result_tree = _create_result_tree();
    views_ = new TagViews(this, result_tree, [this](const TagView &before) { change_view(before); });
    // Hidden until asked for; open, they take their height from the tree.
    find_bar_ = new FindBar(result_tree, [this]() -> FindBar::Rows {
        if (const FileComparison *compared = compare_bar_->shown())
            return compared;
        return &shown_.rows;
    });
    compare_bar_ = new CompareBar(
        result_tree, *find_bar_, views_->view(), [this] { find_bar_->apply(); },
        unless_reading(*this, [this] { end_comparison(); }));
    layout->addWidget(compare_bar_);
    layout->addWidget(find_bar_);
    layout->addWidget(result_tree);

    auto *help_button
        = push_button(QStringLiteral("Help"), QStringLiteral("help_button"), this, &ExifViewerApp::show_help);
    help_button->setToolTip(QStringLiteral("Show Log Folder Location Guide"));
    help_button->setAccessibleDescription(QStringLiteral("Shows how to use Kestrova (F1)"));
    help_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(help_button);

    layout->addWidget(_create_copy_button());
}

QHBoxLayout *ExifViewerApp::_create_header()
{
    auto *header = new QHBoxLayout;
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("logo_label"));
    const QPixmap pixmap(resource_path(QStringLiteral("Kestrova.png")));
    if (pixmap.isNull())
        logo->setHidden(true); // no logo: the title stands alone, centred
    else
        logo->setPixmap(logo_pixmap(pixmap, screen()->devicePixelRatio()));
    logo->setAccessibleName(QStringLiteral("Kestrova logo"));
    auto *title = new QLabel(QStringLiteral("Kestrova"));
    title->setObjectName(QStringLiteral("title_label"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    header->addWidget(logo);
    header->addWidget(title);
    header->setAlignment(Qt::AlignCenter);
    return header;
}

QPushButton *ExifViewerApp::_create_file_select_button()
{
    QPushButton *button = push_button(
        QStringLiteral("Select Image or Video"), QStringLiteral("select_button"), this, &ExifViewerApp::select_file);
    button->setAccessibleDescription(QStringLiteral("Chooses a file and shows its metadata (Ctrl+O)"));
    return button;
}

QTreeWidget *ExifViewerApp::_create_result_tree()
{
    auto *tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("result_tree"));
    set_up_tag_columns(*tree);
    // A value can be megabytes long: its cell is painted and measured from a bounded part of it.
    tree->setItemDelegate(new CellTextDelegate(tree));
    tree->setAccessibleName(QStringLiteral("Metadata"));
    tree->setAccessibleDescription(
        QStringLiteral("The tags of the file and their values, grouped by namespace. Ctrl+C copies a row."));
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QTreeWidget::customContextMenuRequested, this,
        unless_reading<const QPoint &>(*this, [this](const QPoint &position) { show_tree_menu(position); }));
    // The row the keyboard stands on is the one selected, so that Copy and the menu act on it:
    // Qt makes the first row current, unselected, when the tree is tabbed into.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, tree, [tree](const QModelIndex &current) {
        if (current.isValid() && !tree->selectionModel()->isSelected(current))
            tree->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    return tree;
}

QPushButton *ExifViewerApp::_create_copy_button()
{
    QPushButton *button = push_button(QStringLiteral("Copy Output to Clipboard"), QStringLiteral("copy_button"), this,
        &ExifViewerApp::copy_output_to_clipboard);
    button->setAccessibleDescription(QStringLiteral("Copies the whole tree as plain text (Ctrl+Shift+C)"));
    return button;
}

void ExifViewerApp::_create_actions()
{
    window_action(this, QStringLiteral("Select Image or Video"), QKeySequence::Open, [this] { select_file(); });
    window_action(this, QStringLiteral("Help"), QKeySequence::HelpContents, [this] { show_help(); });
    copy_action_ = window_action(this, QStringLiteral("Copy"), QKeySequence::Copy, [this] { copy_selected_row(); });
    copy_value_action_ = window_action(this, QStringLiteral("Copy Value"), {}, [this] { copy_selected_value(); });
    show_value_action_ = window_action(this, QStringLiteral("Show Value\u2026"), {}, [this] { show_selected_value(); });
    new TagRowOpening(result_tree, [this] { show_selected_value(); });
    copy_all_action_ = window_action(this, QStringLiteral("Copy All"), QKeySequence(QStringLiteral("Ctrl+Shift+C")),
        [this] { copy_output_to_clipboard(); });
    copy_shown_action_ = window_action(this, QStringLiteral("Copy Shown Rows"), {}, [this] { copy_shown_rows(); });
    find_action_ = window_action(this, QStringLiteral("Find\u2026"), QKeySequence::Find, [this] { find_bar_->open(); });
    // Window-wide keys go before the keys of the focused widget, such as the tree's Ctrl+Up.
    next_file_action_ = window_action(this, QStringLiteral("Next File"), QKeySequence(Qt::CTRL | Qt::Key_Down),
        [this] { step_file(FolderStep::Next); });
    previous_file_action_ = window_action(this, QStringLiteral("Previous File"), QKeySequence(Qt::CTRL | Qt::Key_Up),
        [this] { step_file(FolderStep::Previous); });
    next_file_action_->setEnabled(false);
    previous_file_action_->setEnabled(false);
    compare_action_
        = window_action(this, QStringLiteral("Compare With\u2026"), {}, [this] { compare_with_chosen_file(); });
    compare_previous_action_ = window_action(
        this, QStringLiteral("Compare With Previous File"), {}, [this] { compare_with_previous_file(); });
    // The Menu key opens the tree's menu by itself; Shift+F10 does so only on some systems.
    auto *menu_key = new QAction(result_tree);
    menu_key->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    menu_key->setShortcutContext(Qt::WidgetShortcut);
    connect(menu_key, &QAction::triggered, this, unless_reading(*this, [this] {
        const QTreeWidgetItem *item = result_tree->currentItem();
        show_tree_menu(item != nullptr ? result_tree->visualItemRect(item).center() : QPoint(-1, -1));
    }));
    result_tree->addAction(menu_key);
}

void ExifViewerApp::set_file_chooser(FileChooser chooser) { file_chooser_ = std::move(chooser); }

void ExifViewerApp::select_file() { select_file_in(QString()); }

void ExifViewerApp::select_file_in(const QString &directory)
{
    const QString path
        = file_chooser_(this, QStringLiteral("Select Image or Video"), directory, file_filter(), &selected_filter_);
    if (path.isEmpty())
        return;
    open_file(path);
}

void ExifViewerApp::open_file(const FilePath &path)
{
    held_place_ = {};
    compare_bar_->stop();
    show_file(path, folder_listing_.place_of(path), std::nullopt);
}

void ExifViewerApp::open_started(WindowExtraction extraction)
{
    held_place_ = {};
    const std::optional<FolderPlace> place = folder_listing_.place_of(extraction.file());
    // The window opens with the file's name; there is nothing of another file to keep shown.
    show_file_label(extraction.file(), place);
    // Moved into the call, which may be copied.
    auto started = std::make_shared<WindowExtraction>(std::move(extraction));
    QMetaObject::invokeMethod(
        this, [this, started, place] { extract_metadata(std::move(*started), place, std::nullopt); },
        Qt::QueuedConnection);
}

void ExifViewerApp::show_file(
    const FilePath &path, const std::optional<FolderPlace> &place, std::optional<TreePlace> restore)
{
    // One file at a time: none is taken while ExifTool works on another.
    if (is_reading(*this))
        return;
    extract_metadata(WindowExtraction(path, reply_form_for(views_->view())), place, std::move(restore));
}

void ExifViewerApp::show_file_label(const FilePath &path, const std::optional<FolderPlace> &place)
{
    const QString &text = path.text();
    // A name's line feeds would grow the label until the tree had no room left.
    file_label->setText(QStringLiteral("Selected File: ") + one_line_text(text));
    file_label->setToolTip(plain_tooltip(place ? text + u'\n' + place_text(*place) : text));
    file_label->setAccessibleName(QStringLiteral("Selected File: ") + text);
    file_label->setAccessibleDescription(place ? place_text(*place) : label_description);
}

void ExifViewerApp::show_new_file(const FilePath &path, const std::optional<FolderPlace> &place, bool stepped)
{
    show_file_label(path, place);
    delete folder_note_;
    // A step is heard, its file's name and place, whether or not the new file has the held row.
    // Not when the shown file is read again, as a view switched.
    const bool another_file = shown_file_.bytes() != path.bytes();
    folder_note_
        = stepped && place && another_file ? unseen_notification(step_text(path, *place), *file_label, this) : nullptr;
    result_tree->clear();
    // Its rows stay at hand for "Compare With Previous File".
    if (!shown_file_.is_empty() && another_file) {
        previous_file_ = shown_file_;
        previous_ = std::move(shown_);
        previous_form_ = reply_form_for(views_->view());
    }
    shown_ = {};
    shown_file_ = path;
}

void ExifViewerApp::step_file(FolderStep step)
{
    if (shown_file_.is_empty())
        return;
    const std::variant<FolderNeighbour, NoNeighbour> found = folder_listing_.neighbour(shown_file_, step);
    if (const auto *none = std::get_if<NoNeighbour>(&found)) {
        // Made again each time, so that a screen reader hears it again; beside the select button.
        delete folder_note_;
        folder_note_ = folder_note(no_neighbour_text(*none, step), *select_button_, this);
        return;
    }
    const auto &neighbour = std::get<FolderNeighbour>(found);
    // The groups the user opened, not those a filter opened.
    held_place_.expanded = find_bar_->user_expansion(std::move(held_place_.expanded));
    held_place_ = with_current_row(*result_tree, std::move(held_place_));
    // The window may be gone when this returns: nothing may follow it.
    show_file(neighbour.path, neighbour.place, held_place_);
}

void ExifViewerApp::open_argument(const FilePath &argument)
{
    const FilePath path = argument.absolute();
    if (path.is_folder())
        select_file_in(path.text());
    else
        open_file(path);
}

void ExifViewerApp::show_help()
{
    QMessageBox box(
        QMessageBox::Information, QStringLiteral("Help - Log Folder Location Guide"), help_text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void ExifViewerApp::extract_metadata(
    WindowExtraction extraction, const std::optional<FolderPlace> &place, std::optional<TreePlace> restore)
{
    const FilePath path = extraction.file();
    next_file_action_->setEnabled(true);
    previous_file_action_->setEnabled(true);
    // The window answers its desktop while ExifTool works, but takes no input meanwhile. It may be
    // closed: ExifTool is then stopped.
    const QPointer<ExifViewerApp> alive(this);
    std::optional<ExtractionOutcome> outcome = extraction.wait(*this, *select_button_, extraction_times_,
        [this, &path, &place, stepped = restore.has_value()] { show_new_file(path, place, stepped); });
    if (alive.isNull() || !outcome)
        return; // gone, or the application quits
    // With the file's name, where ExifTool answered before the view changed: one paint for both.
    show_rows(std::move(*outcome));
    // Before anything is painted, so that the tree shows the user's place at once.
    if (restore)
        restore_tree_place(*result_tree, find_bar_->place_to_restore(std::move(*restore)));
}

std::optional<ExtractionOutcome> ExifViewerApp::extract_file(const FilePath &file_path)
{
    // The window goes on showing what it shows, the note and Escape as for the file it shows.
    return WindowExtraction(file_path, reply_form_for(views_->view()))
        .wait(*this, *select_button_, extraction_times_, [] {});
}

void ExifViewerApp::show_rows(ExtractionOutcome outcome)
{
    _populate_tree(std::move(outcome));
    find_bar_->apply();
}

void ExifViewerApp::_populate_tree(ExtractionOutcome outcome)
{
    // While comparing, the comparison of these rows with the other file's, when the two compare.
    if (compare_bar_->is_on() && compare_bar_->compare(shown_file_, outcome)) {
        shown_ = std::move(outcome);
        return;
    }
    // All rows go in at once with painting held back, so no half-filled tree is shown.
    result_tree->setUpdatesEnabled(false);
    result_tree->clear();
    set_tag_cells(*result_tree, tag_cells(views_->view(), false));
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(outcome.rows.size()));
    for (const TopLevelRow &row : outcome.rows)
        items.append(top_level_item(row));
    result_tree->addTopLevelItems(items);
    span_status_rows(*result_tree);
    result_tree->setUpdatesEnabled(true);
    shown_ = std::move(outcome);
}

void ExifViewerApp::copy_output_to_clipboard()
{
    QGuiApplication::clipboard()->setText(compare_bar_->shown() != nullptr
            ? compare_bar_->text(TagFilter())
            : clipboard_text(shown_.rows, views_->view()),
        QClipboard::Clipboard);
    result_tree->setFocus();
}

std::optional<RowPlace> ExifViewerApp::selected_place() const
{
    const QList<QTreeWidgetItem *> selected = result_tree->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    QTreeWidgetItem *item = selected.front();
    if (QTreeWidgetItem *parent = item->parent())
        return RowPlace { static_cast<std::size_t>(result_tree->indexOfTopLevelItem(parent)),
            static_cast<std::size_t>(parent->indexOfChild(item)) };
    return RowPlace { static_cast<std::size_t>(result_tree->indexOfTopLevelItem(item)), std::nullopt };
}

void ExifViewerApp::copy_selected_row()
{
    const std::optional<RowPlace> place = selected_place();
    if (!place)
        return;
    const FileComparison *compared = compare_bar_->shown();
    QGuiApplication::clipboard()->setText(
        compared != nullptr ? compared_row_text(*compared, *place) : row_text(shown_, *place, views_->view()),
        QClipboard::Clipboard);
}

std::optional<CellValue> ExifViewerApp::selected_value() const
{
    const std::optional<RowPlace> place = selected_place();
    if (!place || !place->tag)
        return std::nullopt;
    // Of the cell the user is on: a raw value's, or, while comparing, that file's, if it has one.
    const int column = result_tree->currentColumn();
    if (compare_bar_->shown() != nullptr)
        return compare_bar_->value(*place, column);
    const TopLevelRow &row = shown_.rows.at(place->row);
    return cell_value(row.text, row.children.at(*place->tag), cell_of(*result_tree, column));
}

void ExifViewerApp::copy_selected_value()
{
    if (const std::optional<CellValue> value = selected_value())
        QGuiApplication::clipboard()->setText(value->text, QClipboard::Clipboard);
}

void ExifViewerApp::show_selected_value()
{
    if (const std::optional<CellValue> value = selected_value()) {
        ValueBox box(value->key, value->text, this);
        box.exec();
    }
}

void ExifViewerApp::copy_shown_rows()
{
    QGuiApplication::clipboard()->setText(compare_bar_->shown() != nullptr
            ? compare_bar_->text(find_bar_->filter())
            : clipboard_text(shown_part(shown_.rows, find_bar_->filter()), views_->view()),
        QClipboard::Clipboard);
}

void ExifViewerApp::show_tree_menu(const QPoint &position)
{
    // The menu is about the row it was opened on, which is then the one selected.
    QTreeWidgetItem *item = result_tree->itemAt(position);
    QMenu menu(result_tree);
    if (item != nullptr) {
        // On the cell it was opened on, whose value Copy Value takes; a press there has made it
        // current already, and so has the keyboard.
        if (item != result_tree->currentItem() || !item->isSelected())
            result_tree->setCurrentItem(item, std::max(0, result_tree->columnAt(position.x())));
        menu.addAction(copy_action_);
        if (item->parent() != nullptr)
            menu.addAction(copy_value_action_);
    }
    menu.addAction(copy_all_action_);
    if (find_bar_->filter().is_on())
        menu.addAction(copy_shown_action_);
    menu.addSeparator();
    if (item != nullptr && item->parent() != nullptr)
        menu.addAction(show_value_action_);
    menu.addAction(find_action_);
    menu.addSeparator();
    views_->add_to(menu);
    menu.addSeparator();
    menu.addAction(next_file_action_);
    menu.addAction(previous_file_action_);
    if (!shown_file_.is_empty()) {
        menu.addSeparator();
        menu.addAction(compare_action_);
        if (!previous_file_.is_empty())
            menu.addAction(compare_previous_action_);
    }
    menu.exec(result_tree->viewport()->mapToGlobal(position));
}

void ExifViewerApp::compare_with_chosen_file()
{
    if (shown_file_.is_empty())
        return;
    const QString path = file_chooser_(
        this, QStringLiteral("Compare With"), shown_file_.folder().text(), file_filter(), &selected_filter_);
    if (path.isEmpty())
        return;
    std::optional<ExtractionOutcome> other = extract_file(path);
    if (!other)
        return; // the window is gone, or the application quits
    start_comparison(path, std::move(*other));
}

void ExifViewerApp::compare_with_previous_file()
{
    if (shown_file_.is_empty() || previous_file_.is_empty())
        return;
    if (previous_form_ != reply_form_for(views_->view())) {
        // Read without the IDs and raw values shown now, or with them: read again, as the shown
        // file was.
        std::optional<ExtractionOutcome> again = extract_file(previous_file_);
        if (!again)
            return; // the window is gone, or the application quits
        previous_ = std::move(*again);
        previous_form_ = reply_form_for(views_->view());
    }
    start_comparison(previous_file_, previous_);
}

void ExifViewerApp::start_comparison(const FilePath &other_path, ExtractionOutcome other)
{
    TreePlace place = with_current_row(*result_tree, { find_bar_->user_expansion(), {}, 0 });
    compare_bar_->start(other_path, std::move(other));
    show_rows(std::move(shown_));
    // Every group of a comparison open: the differences are what there is to see.
    if (compare_bar_->shown() != nullptr) {
        result_tree->expandAll();
        place.expanded = expanded_groups(*result_tree);
    }
    restore_tree_place(*result_tree, find_bar_->place_to_restore(std::move(place)));
    result_tree->setFocus();
}

void ExifViewerApp::end_comparison()
{
    if (!compare_bar_->is_on())
        return;
    TreePlace place = with_current_row(*result_tree, { find_bar_->user_expansion(), {}, 0 });
    compare_bar_->stop();
    show_rows(std::move(shown_));
    restore_tree_place(*result_tree, find_bar_->place_to_restore(std::move(place)));
    result_tree->setFocus();
}

void ExifViewerApp::change_view(const TagView &before)
{
    // Not while ExifTool works on a file, which it reads with the arguments of the view before.
    if (is_reading(*this)) {
        views_->set_view(before);
        return;
    }
    const TagView &view = views_->view();
    find_bar_->set_view(view);
    if (!compare_bar_->is_on())
        set_tag_cells(*result_tree, tag_cells(view, false));
    if (shown_file_.is_empty())
        return;
    if (reply_form_for(view) == reply_form_for(before)) {
        // The rows hold what the view shows: they are shown again, where the user stood.
        TreePlace place = with_current_row(*result_tree, { find_bar_->user_expansion(), {}, 0 });
        show_rows(std::move(shown_));
        restore_tree_place(*result_tree, find_bar_->place_to_restore(std::move(place)));
        return;
    }
    // Read again with the arguments of the view, the reference of a comparison first, and shown
    // where the user stood, as a step shows the next file.
    if (compare_bar_->is_on()) {
        std::optional<ExtractionOutcome> reference = extract_file(compare_bar_->reference());
        if (!reference)
            return; // the window is gone, or the application quits
        compare_bar_->replace_reference(std::move(*reference));
    }
    held_place_.expanded = find_bar_->user_expansion(std::move(held_place_.expanded));
    held_place_ = with_current_row(*result_tree, std::move(held_place_));
    // The window may be gone when this returns: nothing may follow it.
    show_file(shown_file_, folder_listing_.place_of(shown_file_), held_place_);
}

} // namespace kestrova
