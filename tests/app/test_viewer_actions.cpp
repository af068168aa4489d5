// What a person does with the window besides the buttons: files from the command line and from
// drops, copying one row or one value, the keys, the tree's menu, what a screen reader is told.
#include "active_window.h"
#include "app/exif_viewer_app.h"
#include "app/fixed_window.h"
#include "app/shown_text.h"
#include "app/window_input.h"
#include "scoped_current_dir.h"
#include "stand_in_exiftool_posix.h"
#include "tree_picture.h"
#include "window_parts.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

using namespace kestrova;

namespace {

// (The stand-in names the file asked for as its SourceFile.)
const char *photo_reply = R"([{"File:FileType":"JPEG","File:System:FileName":"a.jpg",
    "EXIF:GPS:GPSLatitude":"52 deg","XMP:XMP-dc:Title":"one\ntwo"}])";

// The window, shown and active (keys reach only an active window), with `reply` for every file.
struct ShownWindow {
    // The chooser captures `this`, so a ShownWindow has to stay where it was built; a copied or
    // moved one would count and answer through the old object.
    explicit ShownWindow(const QByteArray &reply = photo_reply)
    {
        exiftool.set_reply(reply);
        // Stands in for the real file dialog, which would block the test. It reads `chosen` at the
        // moment of the call, so a test may change `chosen` between two calls of select_file(),
        // and `dialogs` tells how often a dialog would have opened.
        window.set_file_chooser([this](auto...) {
            ++dialogs;
            return chosen;
        });
        show_active(window);
    }

    // `top` counts the top-level rows and `tag` the children of that row; the default of -1 means
    // the top-level row itself. With photo_reply the order is File, EXIF, General, XMP, so row(3,
    // 0) is the Title tag. A `tag` of 0 or more needs a `top` that exists, since the item is
    // dereferenced.
    [[nodiscard]] QTreeWidgetItem *row(int top, int tag = -1) const
    {
        QTreeWidgetItem *item = result_tree(window)->topLevelItem(top);
        return tag < 0 ? item : item->child(tag);
    }
    [[nodiscard]] QWidget *widget(const char *name) const { return window.findChild<QWidget *>(name); }

    StandInExifTool exiftool;
    ExifViewerApp window;
    QString chosen = QStringLiteral("/p/a.jpg");
    int dialogs = 0;
};

// Runs `inspect` on the menu or box that opens next, then closes it.
template <typename Popup> void on_next_popup(const std::function<void(Popup *)> &inspect)
{
    // Must be called before the step that opens the popup. That step blocks in the popup's own
    // event loop, and the zero timer fires inside that loop. `inspect` is captured by copy because
    // the argument may be a temporary that is gone by then; whatever it refers to must still live
    // in the test.
    QTimer::singleShot(0, [inspect] {
        // A menu counts as a popup and a message box as a modal widget, so both are looked up.
        QWidget *shown = QApplication::activePopupWidget();
        if (shown == nullptr)
            shown = QApplication::activeModalWidget();
        auto *popup = qobject_cast<Popup *>(shown);
        // On a failure this marks the test as failed but returns from the lambda alone, not from
        // the test function.
        QVERIFY(popup != nullptr);
        inspect(popup);
        // Ends the popup's event loop, so that the call that opened it returns and the test goes
        // on.
        popup->close();
    });
}

// The result has no parent: the caller has to delete it. The data rows of drops() pass it on to
// the test function, which does.
QMimeData *urls(const QList<QUrl> &list)
{
    auto *data = new QMimeData;
    data->setUrls(list);
    return data;
}

// A drag of `data` entering `widget` and then let go there; whether the drag was accepted.
bool drag_and_drop(QWidget *widget, QMimeData *data)
{
    // The drop is sent even when the drag was refused, so a caller can also check that a refused
    // drop changes nothing. Both events live on the stack, which sendEvent() allows because it
    // delivers them before it returns.
    const QPoint centre = widget->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    // Runs whatever the drop may have queued, so that the caller sees the window in its final
    // state.
    QCoreApplication::processEvents();
    return enter.isAccepted();
}

} // namespace

// Lets a QMimeData pointer be the type of a test column. The macro has to stand at global scope
// and ahead of the class that uses it.
Q_DECLARE_METATYPE(QMimeData *)

class TestViewerActions : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests and skips them if it fails, so drops_data() can
    // count on a folder that really exists.
    void initTestCase() const { QVERIFY(folders_.isValid()); }

    // `top` and `tag` are the arguments of ShownWindow::row(), and `focus` is the object name of
    // the widget that gets the key. Neighbouring rows expect different texts on purpose of the
    // check: the clipboard outlives a row, so a copy that did nothing would leave the previous
    // text there and fail the comparison.
    void copy_one_row_data() const
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a namespace: its block") << QByteArray(photo_reply) << 0 << -1 << "result_tree"
                                                << "--- File ---\nFileType: JPEG\nSystem:FileName: a.jpg\n";
        QTest::newRow("a tag: its line") << QByteArray(photo_reply) << 1 << 0 << "result_tree"
                                         << "GPS:GPSLatitude: 52 deg";
        QTest::newRow("a value on two lines") << QByteArray(photo_reply) << 3 << 0 << "result_tree"
                                              << "XMP-dc:Title: one\ntwo";
        QTest::newRow("from a button") << QByteArray(photo_reply) << 1 << 0 << "copy_button"
                                       << "GPS:GPSLatitude: 52 deg";
        QTest::newRow("no metadata") << QByteArray("[]") << 0 << -1 << "result_tree"
                                     << "No metadata found.";
        QTest::newRow("an error") << QByteArray(R"([{"ExifTool:Error":"File is empty"}])") << 0 << -1 << "result_tree"
                                  << "Failed to extract metadata: File is empty";
        // A reply with both an error and a tag: the error becomes the top row, and the GIF group
        // can still be copied from index 2, below it.
        const QByteArray read_in_part(R"([{"ExifTool:Error":"File format error","GIF:GIFVersion":"89a"}])");
        QTest::newRow("an error with what was read") << read_in_part << 0 << -1 << "result_tree"
                                                     << "Failed to extract metadata: File format error";
        QTest::newRow("a namespace after an error") << read_in_part << 2 << -1 << "result_tree"
                                                    << "--- GIF ---\nGIFVersion: 89a\n";
    }
    void copy_one_row() const
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, top);
        QFETCH(int, tag);
        QFETCH(QString, focus);
        QFETCH(QString, expected);
        ShownWindow shown(reply);
        shown.window.select_file();
        // Making the row current also selects it, and the selection is what Ctrl+C copies. It
        // stays selected when the focus then moves to a button.
        result_tree(shown.window)->setCurrentItem(shown.row(top, tag));
        QWidget *focused = shown.widget(qPrintable(focus));
        focused->setFocus();
        QTest::keySequence(focused, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    // The row the keyboard stands on is selected, so that Ctrl+C copies it; without a selected row
    // it copies nothing, not even the text of the tree's current cell.
    void copy_takes_the_selected_row_only() const
    {
        ShownWindow shown;
        QTreeWidget *tree = result_tree(shown.window);
        // A known text to begin with, so that a copy that should do nothing can be told from one
        // that put an empty text there.
        QGuiApplication::clipboard()->setText("kept");
        tree->setFocus();
        QTest::keySequence(tree, QKeySequence::Copy); // an empty tree
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));

        shown.window.select_file();
        // The tree already has the focus from above, and setting it again would send no focus
        // event. Dropping it first makes the next line arrive as a real Tab into the tree, which
        // is what selects the first row.
        tree->clearFocus();
        tree->setFocus(Qt::TabFocusReason);
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *> { shown.row(0) });
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *> { shown.row(1) });

        // This removes the selection but leaves the current item, which is the case where a tree
        // view's own copy would take the current cell.
        tree->clearSelection();
        QTest::keySequence(tree, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
    }

    // The menu depends on where it is opened: a tag offers its value as well, a namespace its
    // block, and the empty space below the rows just the whole output. A `top` of -1 stands for
    // that empty space.
    void tree_menu_data() const
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        const QStringList steps { "Find…", "Show Raw Values", "Show Tag IDs", "Next File", "Previous File",
            "Compare With…" };
        QTest::newRow("a tag, Copy Value")
            << 3 << 0 << QStringList { "Copy", "Copy Value", "Copy All", "Show Value…" } + steps << "Copy Value"
            << "one\ntwo";
        QTest::newRow("a tag, Copy") << 1 << 0
                                     << QStringList { "Copy", "Copy Value", "Copy All", "Show Value…" } + steps
                                     << "Copy"
                                     << "GPS:GPSLatitude: 52 deg";
        QTest::newRow("a namespace") << 1 << -1 << QStringList { "Copy", "Copy All" } + steps << "Copy"
                                     << "--- EXIF ---\nGPS:GPSLatitude: 52 deg\n";
        // The whole output has the blocks in the order of the tree with an empty line between
        // them. General is there because of SourceFile, which photo_reply itself does not contain.
        QTest::newRow("below the rows") << -1 << -1 << QStringList { "Copy All" } + steps << "Copy All"
                                        << "--- File ---\nFileType: JPEG\nSystem:FileName: a.jpg\n\n--- EXIF ---\n"
                                           "GPS:GPSLatitude: 52 deg\n\n--- General ---\nSourceFile: /p/a.jpg\n\n"
                                           "--- XMP ---\nXMP-dc:Title: one\ntwo\n";
    }
    void tree_menu() const
    {
        QFETCH(int, top);
        QFETCH(int, tag);
        QFETCH(QStringList, items);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        ShownWindow shown;
        shown.window.select_file();
        QTreeWidget *tree = result_tree(shown.window);
        // A row under a collapsed parent has no rectangle, so without this the position of a tag
        // would be meaningless.
        tree->expandAll();
        // Both positions are in the coordinates of the viewport, as the signal expects. The one
        // for the empty space lies 5 pixels above the lower edge, which works as long as the
        // expanded rows do not fill the tree.
        const QPoint at
            = top < 0 ? QPoint(10, tree->viewport()->height() - 5) : tree->visualItemRect(shown.row(top, tag)).center();
        QStringList seen;
        // Set up before the signal is emitted, because the menu opens and closes within the emit.
        // trigger() runs the action at once, while the menu is still open, so the clipboard is
        // filled when the emit returns.
        on_next_popup<QMenu>([&](QMenu *menu) {
            seen = menu_texts(*menu);
            for (QAction *action : menu->actions())
                if (action->text() == chosen)
                    action->trigger();
        });
        // Emitting the signal directly skips the mouse event; the way from the keyboard has its
        // own test below.
        emit tree->customContextMenuRequested(at);
        QCOMPARE(seen, items);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    // Shift+F10 opens the menu of the current row, as the Menu key does.
    void tree_menu_by_keyboard() const
    {
        ShownWindow shown;
        shown.window.select_file();
        result_tree(shown.window)->setFocus();
        result_tree(shown.window)->setCurrentItem(shown.row(0));
        QStringList seen;
        on_next_popup<QMenu>([&](QMenu *menu) { seen = menu_texts(*menu); });
        QTest::keyClick(result_tree(shown.window), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(seen,
            (QStringList { "Copy", "Copy All", "Find…", "Show Raw Values", "Show Tag IDs", "Next File", "Previous File",
                "Compare With…" }));
    }

    // One row for each name in focusable_parts, so a widget added to that list is tested here
    // without further work.
    void keys_work_from_every_widget_data() const
    {
        QTest::addColumn<QString>("focus");
        for (const QString &name : focusable_parts)
            QTest::newRow(qPrintable(name)) << name;
    }
    void keys_work_from_every_widget() const
    {
        QFETCH(QString, focus);
        ShownWindow shown;
        QWidget *focused = shown.widget(qPrintable(focus));
        focused->setFocus();

        QTest::keySequence(focused, QKeySequence::Open);
        // Exactly one: a shortcut that reaches the window twice would count 2, and one swallowed
        // by the focused widget would count 0.
        QCOMPARE(shown.dialogs, 1);
        QCOMPARE(picture(result_tree(shown.window)).first(), QString("File"));

        // The focus is set again before each key, since the step before may have moved it and the
        // row is about this widget.
        focused->setFocus();
        QTest::keySequence(focused, QKeySequence(QStringLiteral("Ctrl+Shift+C")));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("--- File ---\nFileType: JPEG\n"));

        focused->setFocus();
        QString title;
        // The box is modal, so the key click below returns after the box has been closed, and
        // `title` is set by then.
        on_next_popup<QMessageBox>([&](QMessageBox *box) { title = box->windowTitle(); });
        QTest::keyClick(focused, Qt::Key_F1);
        QCOMPARE(title, QString("Help - Log Folder Location Guide"));
    }

    void tab_order() const
    {
        ShownWindow shown;
        shown.widget(qPrintable(focusable_parts.first()))->setFocus();
        QStringList order { QApplication::focusWidget()->objectName() };
        // With n parts this presses Tab n times and collects n + 1 names. A widget that keeps Tab
        // for itself, or an extra one in the chain, shifts the list and fails the comparison.
        for (qsizetype i = 0; i < focusable_parts.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        // Round to the first again.
        QCOMPARE(order, focusable_parts + QStringList { focusable_parts.first() });
    }

    void a_file_from_the_command_line_data() const
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("shown"); // after the folder the test runs in
        QTest::newRow("a name") << "a.jpg"
                                << "/a.jpg";
        QTest::newRow("a relative path") << "./sub/./b.jpg"
                                         << "/sub/b.jpg";
        // "." steps are dropped but ".." is kept: if `sub` were a symbolic link, "sub/../a.jpg"
        // and "a.jpg" could be two different files.
        QTest::newRow("a path through ..") << "sub/../a.jpg"
                                           << "/sub/../a.jpg";
        // Made absolute, the name begins with a slash, so ExifTool cannot take it for an option.
        QTest::newRow("a name like an option") << "-x.jpg"
                                               << "/-x.jpg";
    }
    void a_file_from_the_command_line() const
    {
        QFETCH(QString, argument);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        const ScopedCurrentDir in_dir(dir.path());
        ShownWindow window;
        window.window.open_argument(argument);
        QCOMPARE(window.dialogs, 0);
        QCOMPARE(file_label(window.window)->text(), "Selected File: " + dir.path() + shown);
        // The file is the last argument, and it is the same path that the label shows.
        QCOMPARE(window.exiftool.received_arguments().last(), dir.path() + shown);
        QCOMPARE(picture(result_tree(window.window)).first(), QString("File"));
    }

    void a_folder_from_the_command_line_opens_the_dialog_there() const
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("photos"));
        const ScopedCurrentDir in_dir(dir.path());
        ShownWindow shown;
        QString directory;
        // Replaces the chooser of ShownWindow to record the starting folder, its third parameter.
        // The null string it returns is a cancelled dialog, so no file may be selected and
        // ExifTool may not be run.
        shown.window.set_file_chooser([&](QWidget *, const QString &, const QString &d, const QString &, QString *) {
            directory = d;
            return QString();
        });
        shown.window.open_argument(QString("photos"));
        QCOMPARE(directory, dir.filePath("photos"));
        QCOMPARE(file_label(shown.window)->text(), QString("No file selected"));
        QVERIFY(shown.exiftool.received_arguments().isEmpty());
    }

    // The first URL that names a usable local file wins, and the ones before it are passed over.
    // The folder has to exist to be recognised as one, hence folders_; the files under /p are mere
    // names.
    void drops_data() const
    {
        const QUrl folder = QUrl::fromLocalFile(folders_.path());
        const QUrl a = QUrl::fromLocalFile("/p/a.jpg");
        const QUrl b = QUrl::fromLocalFile("/p/b.jpg");
        auto *text = new QMimeData;
        text->setText("/p/a.jpg");
        QTest::addColumn<QMimeData *>("data");
        QTest::addColumn<QString>("opened"); // empty: refused
        QTest::newRow("a file") << urls({ a }) << "/p/a.jpg";
        QTest::newRow("several files: the first") << urls({ b, a }) << "/p/b.jpg";
        QTest::newRow("a folder and a file: the file") << urls({ folder, a }) << "/p/a.jpg";
        QTest::newRow("a folder") << urls({ folder }) << "";
        QTest::newRow("a web link") << urls({ QUrl("https://example.org/a.jpg") }) << "";
        // No file's name holds a NUL: this would open /p/a.jpg.
        QTest::newRow("a NUL in the name") << urls({ QUrl("file:///p/a.jpg%00.png") }) << "";
        // "%00" decodes to a NUL. Such a name does not refuse the whole drop: the search goes on
        // to the next URL.
        QTest::newRow("a NUL, then a file: the file") << urls({ QUrl("file:///p/b.jpg%00"), a }) << "/p/a.jpg";
        // A text that looks like a path is still no URL list, so it is refused.
        QTest::newRow("text") << text << "";
    }
    void drops() const
    {
        QFETCH(QMimeData *, data);
        QFETCH(QString, opened);
        // Takes over the object made in drops_data(). It is declared before the window, so the
        // data outlives whatever the window does with it.
        const std::unique_ptr<QMimeData> owned(data);
        ShownWindow shown;
        QCOMPARE(drag_and_drop(&shown.window, data), !opened.isEmpty());
        // Asks the function behind the drop directly too; no file turns into an empty path, which
        // matches the empty `opened` of a refused row.
        QCOMPARE(dropped_file(data).value_or(FilePath()).text(), opened);
        if (opened.isEmpty()) {
            QCOMPARE(file_label(shown.window)->text(), QString("No file selected"));
            QVERIFY(shown.exiftool.received_arguments().isEmpty());
        } else {
            QCOMPARE(file_label(shown.window)->text(), "Selected File: " + opened);
            QCOMPARE(shown.exiftool.received_arguments().last(), opened);
        }
    }

    // Like clicks, a file dropped while ExifTool works on another is not taken afterwards.
    void a_drop_during_an_extraction_is_ignored() const
    {
        ShownWindow shown;
        const QPointF centre = QRectF(shown.window.rect()).center();
        const std::unique_ptr<QMimeData> data(urls({ QUrl::fromLocalFile("/p/dropped.jpg") }));
        // The chooser runs inside select_file(), just before the extraction. Posting leaves the
        // two events in the queue until then, whereas sendEvent() would deliver them before there
        // is an extraction to interrupt. The queue owns the events, but `data` stays with the
        // test.
        shown.window.set_file_chooser([&](auto...) {
            QCoreApplication::postEvent(&shown.window,
                new QDragEnterEvent(centre.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(
                &shown.window, new QDropEvent(centre, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier));
            return QString("/p/a.jpg");
        });
        shown.window.select_file();
        // Delivers what is still queued; without it, a drop taken too late would go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(file_label(shown.window)->text(), QString("Selected File: /p/a.jpg"));
        QCOMPARE(shown.exiftool.received_arguments().last(), QString("/p/a.jpg"));
    }

    void the_label_keeps_to_one_line() const
    {
        ShownWindow shown;
        const int height = file_label(shown.window)->height();
        // Control characters appear as their pictures, at U+2400 plus the code: a line feed, 0x0A,
        // becomes U+240A and a tab, 0x09, U+2409. Delete, 0x7F, has its picture at U+2421. The
        // line separator U+2028 has none and becomes U+FFFD.
        shown.chosen = "/p/one\ntwo\r\n\tthree\u2028four\x7f.jpg";
        shown.window.select_file();
        // Gives the layout the chance to resize the label, so that the height compared below is
        // the settled one.
        QCoreApplication::processEvents();
        QCOMPARE(file_label(shown.window)->text(),
            QString("Selected File: /p/one\u240atwo\u240d\u240a\u2409three\ufffdfour\u2421.jpg"));
        QCOMPARE(file_label(shown.window)->height(), height);
        // Just the display is changed: ExifTool has to get the real name, or it would not find the
        // file.
        QCOMPARE(shown.exiftool.received_arguments().last(), shown.chosen);

        // The tooltip holds the name whole, as text.
        shown.chosen = "/p/<b>a</b>\n.jpg";
        shown.window.select_file();
        // Qt would render a tooltip that looks like markup as rich text, so the name is escaped
        // and "<b>" is read as it is written.
        QCOMPARE(file_label(shown.window)->toolTip(), plain_tooltip(shown.chosen));
        QVERIFY(plain_tooltip(shown.chosen).contains("&lt;b&gt;a&lt;/b&gt;\n.jpg"));
    }

    // A bidirectional control in a name cannot reorder the label ("holidayexe.jpg"); the
    // tooltip and the label's accessible name keep the name as it is.
    void the_label_shows_bidi_controls() const
    {
        ShownWindow shown;
        shown.chosen = QString("/p/holiday\u202Egpj.exe");
        shown.window.select_file();
        // The control is spelled out between angle brackets, so it no longer acts on the letters
        // after it and the real ending, .exe, stays last.
        QCOMPARE(file_label(shown.window)->text(), QString("Selected File: /p/holiday\u27E8U+202E\u27E9gpj.exe"));
        QCOMPARE(file_label(shown.window)->toolTip(), plain_tooltip(shown.chosen));
        QCOMPARE(QAccessible::queryAccessibleInterface(file_label(shown.window))->text(QAccessible::Name),
            "Selected File: " + shown.chosen);
        QCOMPARE(shown.exiftool.received_arguments().last(), shown.chosen);
    }

    void accessible_names() const
    {
        ShownWindow shown;
        // Looks a widget up by its object name, which has to exist, since the interface is used
        // without a check.
        const auto name = [&](const char *object) {
            return QAccessible::queryAccessibleInterface(shown.widget(object))->text(QAccessible::Name);
        };
        QCOMPARE(name("result_tree"), QString("Metadata"));
        QCOMPARE(name("logo_label"), QString("Kestrova logo"));
        QCOMPARE(name("select_button"), QString("Select Image or Video"));
        QCOMPARE(name("help_button"), QString("Help"));
        QCOMPARE(name("copy_button"), QString("Copy Output to Clipboard"));
        QCOMPARE(name("file_label"), QString("No file selected"));
        // The logo is left out, as its name alone is required here. The object name is passed as
        // the message, so a failure tells which widget lacks a description.
        for (const char *object : { "result_tree", "select_button", "help_button", "copy_button", "file_label" })
            QVERIFY2(
                !QAccessible::queryAccessibleInterface(shown.widget(object))->text(QAccessible::Description).isEmpty(),
                object);
        // The window is a frame named by its title, as a desktop's windows are, not a filler.
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&shown.window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), shown.window.windowTitle());
    }

    // A tag row reads as its tag and its value; a value too long for its cell as the cell shows it.
    void a_tag_row_is_read_as_its_tag_and_value() const
    {
        // The doubled backslash leaves an escape for the JSON parser, which turns it into a line
        // break. Long is a list with one entry of 5000 characters.
        ShownWindow shown("[{\"XMP:Title\":\"one\\ntwo\",\"XMP:Long\":[\"" + QByteArray(5000, 'x') + "\"]}]");
        shown.window.select_file();
        // The accessible table counts the rows in view, so collapsed tags would have no row.
        // Expanded, the rows are General 0, SourceFile 1, XMP 2, Long 3 and Title 4; Long comes
        // before Title although the reply names it second.
        result_tree(shown.window)->expandAll();
        QAccessibleTableInterface *table
            = QAccessible::queryAccessibleInterface(result_tree(shown.window))->tableInterface();
        QVERIFY(table != nullptr);
        const auto cell = [&](int row, int column) { return table->cellAt(row, column); };
        // (after General and its SourceFile)
        QCOMPARE(cell(2, 0)->text(QAccessible::Name), QString("XMP"));
        QCOMPARE(cell(3, 0)->text(QAccessible::Name), QString("Long"));
        QCOMPARE(cell(3, 1)->text(QAccessible::Name).size(), 2001); // as much as the cell shows, and "…"
        QCOMPARE(cell(4, 0)->text(QAccessible::Name), QString("Title"));
        // The first cell carries the value as its description, so a reader that stands on the tag
        // gets both.
        QCOMPARE(cell(4, 0)->text(QAccessible::Description), QString("one\ntwo"));
        QCOMPARE(cell(4, 1)->text(QAccessible::Name), QString("one\ntwo"));
    }

    // The expected size is, for width and height separately, the smaller of the wanted 800x700 and
    // the available space less the frame.
    void fitting_size_data() const
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("expected");
        // Left, top, right, bottom: the frame takes 2 from the width and 21 from the height. So
        // 802x721 just fits 800x700, and a height of 600 leaves 579.
        const QMargins openbox(1, 20, 1, 1);
        QTest::newRow("a large screen") << QRect(0, 0, 1920, 1040) << openbox << QSize(800, 700);
        QTest::newRow("just enough") << QRect(0, 0, 802, 721) << openbox << QSize(800, 700);
        QTest::newRow("1024x600") << QRect(0, 0, 1024, 600) << openbox << QSize(800, 579);
        // The screen in scaled units: 1366 / 1.5 is about 911 and 768 / 1.5 is 512. The frame
        // takes 13 + 1 from the height, which leaves 498.
        QTest::newRow("1366x768 at 150 %") << QRect(0, 0, 911, 512) << QMargins(1, 13, 1, 1) << QSize(800, 498);
        // The panel's offset of 48 plays no part, as the width is already that of the free area:
        // 700 - 2 = 698.
        QTest::newRow("narrow, beside a panel") << QRect(48, 0, 700, 900) << openbox << QSize(698, 700);
        QTest::newRow("unknown frame") << QRect(0, 0, 1024, 600) << QMargins() << QSize(800, 600);
    }
    void fitting_size() const
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QSize, expected);
        QCOMPARE(kestrova::fitting_size(QSize(800, 700), frame, available), expected);
    }

private:
    // One folder for the whole run, removed with the test object. It serves as the dropped folder
    // in drops_data().
    QTemporaryDir folders_;
};

// Creates the QApplication that the widgets need and runs the private slots. The .moc file is
// included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestViewerActions)
#include "test_viewer_actions.moc"
