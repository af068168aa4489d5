// Stepping to the next and the previous file of the shown file's folder: the keys from every
// widget, the tree's menu and the mouse's side buttons; the user's place kept across a step; the
// note at either end, and what is left alone.
#include "app/exif_viewer_app.h"
#include "app/notification_label.h"
#include "app/shown_text.h"
#include "tree_picture.h"
#include "window_over_folder.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace kestrova;

namespace {

// An ExifTool reply for a photo taken at `iso`, with many EXIF tags so that the tree scrolls, and
// `more` tags ("Group:Tag":value, each followed by a comma).
QByteArray photo(int iso, const QByteArray &more = {})
{
    QByteArray reply = R"([{"File:FileType":"JPEG",)" + more;
    for (int i = 0; i < 40; ++i)
        reply += QStringLiteral(R"("EXIF:IFD0:Tag%1":"v%1",)").arg(i, 2, 10, QChar(u'0')).toUtf8();
    if (iso > 0)
        reply += R"("EXIF:ExifIFD:ISO":)" + QByteArray::number(iso) + ",";
    return reply + R"("XMP:XMP-dc:Title":"t"}])";
}

// The window over a folder whose files hold ExifTool's reply for each: the stand-in ExifTool prints
// the file it is given, and notes each one in `runs`.
struct Folder : WindowOverFolder {
    Folder()
        : WindowOverFolder("for argument; do file=\"$argument\"; done\n"
                           "printf '%s\\n' \"$file\" >> \"$here/runs\"\n"
                           "cat \"$file\"\n")
    {
        add("a.jpg", photo(100));
        add("b.jpg", photo(200));
        add("c.png", R"([{"File:FileType":"PNG"}])");
        add("d.jpg", photo(400));
        add("notes.txt", "not shown: not an image");
    }

    // A reply's first object names the file, as ExifTool's does.
    void add(const QString &name, QByteArray content) const
    {
        if (content.startsWith("[{"))
            content.insert(2, "\"SourceFile\":\"" + QFile::encodeName(path(name)) + "\",");
        write(name, content);
    }
    [[nodiscard]] QString shown() const
    {
        return file_label(window)->text().remove("Selected File: " + dir.path() + "/");
    }
    [[nodiscard]] QLabel *note() const { return window.findChild<QLabel *>("folder_note"); }
};

// Where each of the window's widgets stands.
QList<QRect> layout_of(const QWidget &window)
{
    QList<QRect> places;
    for (const QWidget *widget : window.findChildren<QWidget *>())
        if (widget->objectName() != "folder_note")
            places << widget->geometry();
    return places;
}

} // namespace

class TestFolderSteps : public QObject {
    Q_OBJECT

private slots:
    void keys_from_every_widget_data() const
    {
        QTest::addColumn<QString>("focus");
        for (const QString &name : focusable_parts)
            QTest::newRow(qPrintable(name)) << name;
    }
    void keys_from_every_widget() const
    {
        QFETCH(QString, focus);
        Folder folder;
        folder.choose("b.jpg");
        QWidget *focused = folder.window.findChild<QWidget *>(focus);
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(folder.shown(), QString("c.png"));
        QCOMPARE(picture(folder.tree()).first(), QString("File"));
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(folder.shown(), QString("a.jpg"));
        QCOMPARE(folder.runs(), (QStringList { "b.jpg", "c.png", "b.jpg", "a.jpg" }));
    }

    void the_mouse_side_buttons_data() const
    {
        QTest::addColumn<QString>("over");
        QTest::newRow("the tree's rows") << "rows";
        QTest::newRow("the label") << "file_label";
        QTest::newRow("a button") << "copy_button";
    }
    void the_mouse_side_buttons() const
    {
        QFETCH(QString, over);
        Folder folder;
        folder.choose("b.jpg");
        folder.tree()->expandAll();
        QWidget *widget = over == "rows" ? folder.tree()->viewport() : folder.window.findChild<QWidget *>(over);
        QTest::mouseClick(widget, Qt::ForwardButton);
        QCOMPARE(folder.shown(), QString("c.png"));
        QTest::mouseClick(widget, Qt::BackButton);
        QTest::mouseDClick(widget, Qt::BackButton); // a second press, seen as a double click
        QCOMPARE(folder.shown(), QString("a.jpg"));
        QCOMPARE(folder.runs(), (QStringList { "b.jpg", "c.png", "b.jpg", "a.jpg" }));
    }

    void the_tree_menu_offers_the_steps() const
    {
        Folder folder;
        folder.choose("a.jpg");
        const QStringList seen = pick_in_menu(
            *folder.tree(), folder.tree()->visualItemRect(folder.row("File")).center(), "Next File", true);
        QCOMPARE(seen,
            (QStringList { "Copy\tCtrl+C", "Copy All\tCtrl+Shift+C", "Find…\tCtrl+F", "Show Raw Values", "Show Tag IDs",
                "Next File\tCtrl+Down", "Previous File\tCtrl+Up", "Compare With…" }));
        QCOMPARE(folder.shown(), QString("b.jpg"));
    }

    // One holds the ISO row and steps through a shoot: the groups stay open or closed, and the
    // row stays current where it stood, also across a file without it.
    void the_place_is_kept_across_steps() const
    {
        Folder folder;
        folder.choose("a.jpg");
        QTreeWidget *tree = folder.tree();
        tree->setFocus();
        folder.row("EXIF")->setExpanded(true);
        folder.row("File")->setExpanded(true);
        tree->setCurrentItem(folder.row("EXIF", "ExifIFD:ISO"));
        folder.row("File")->setExpanded(false);
        tree->scrollToItem(tree->currentItem(), QAbstractItemView::PositionAtCenter);
        const int top = tree->visualItemRect(tree->currentItem()).top();
        QVERIFY(top > 0);

        for (const auto &[name, iso] : { std::pair { "b.jpg", "200" }, { "c.png", "" }, { "d.jpg", "400" } }) {
            QTest::keyClick(tree, Qt::Key_Down, Qt::ControlModifier);
            QCOMPARE(folder.shown(), QString(name));
            QCOMPARE(folder.row("File")->isExpanded(), false);
            if (*iso == '\0') {
                QCOMPARE(tree->currentItem(), nullptr);
                continue;
            }
            QVERIFY(folder.row("EXIF")->isExpanded());
            QVERIFY(!folder.row("XMP")->isExpanded());
            QCOMPARE(tree->currentItem(), folder.row("EXIF", "ExifIFD:ISO"));
            QCOMPARE(tree->selectedItems(), QList { tree->currentItem() });
            QCOMPARE(tree->currentItem()->text(1), QString(iso));
            QCOMPARE(tree->visualItemRect(tree->currentItem()).top(), top);
        }

        // A file chosen in the dialog shows as it always did.
        folder.choose("b.jpg");
        QVERIFY(!folder.row("EXIF")->isExpanded());
        QCOMPARE(tree->currentItem(), nullptr);
    }

    // A file without the held row has the first tag of that name in another group made current
    // in its stead (the camera keeps the ISO elsewhere), opened for it; a file with neither keeps
    // the view at the same first row. The held row stays held: the next file with it has it
    // current again, and the group opened for its stand-in closed.
    void a_file_without_the_held_row() const
    {
        Folder folder;
        folder.add(
            "b.jpg", photo(0, R"("MakerNotes:Canon:BaseISO":100,"MakerNotes:Canon:ISO":200,"XMP:XMP-exif:ISO":250,)"));
        QByteArray thumbnail; // rows enough after the first shown for the view to reach it
        for (int i = 0; i < 40; ++i)
            thumbnail += QStringLiteral(R"("EXIF:IFD1:Thumb%1":%1,)").arg(i).toUtf8();
        folder.add("c.png", photo(0, thumbnail));
        folder.add("d.jpg", photo(400, R"("MakerNotes:Canon:BaseISO":400,)"));
        folder.choose("a.jpg");
        QTreeWidget *tree = folder.tree();
        tree->setFocus();
        folder.row("EXIF")->setExpanded(true);
        tree->setCurrentItem(folder.row("EXIF", "ExifIFD:ISO"));
        tree->scrollToItem(tree->currentItem(), QAbstractItemView::PositionAtCenter);
        const int top = tree->visualItemRect(tree->currentItem()).top();

        QTest::keyClick(tree, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(tree->currentItem(), folder.row("MakerNotes", "Canon:ISO"));
        QVERIFY(folder.row("MakerNotes")->isExpanded());
        QVERIFY(!folder.row("XMP")->isExpanded());
        const QTreeWidgetItem *first = tree->itemAt(0, 0);
        const QStringList first_row { first->parent()->text(0), first->text(0) };
        QCOMPARE(first_row.first(), QString("EXIF"));

        QTest::keyClick(tree, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(folder.shown(), QString("c.png"));
        QCOMPARE(tree->currentItem(), nullptr);
        first = tree->itemAt(0, 0);
        QCOMPARE((QStringList { first->parent()->text(0), first->text(0) }), first_row);

        QTest::keyClick(tree, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(tree->currentItem(), folder.row("EXIF", "ExifIFD:ISO"));
        QCOMPARE(tree->currentItem()->text(1), QString("400"));
        QCOMPARE(tree->visualItemRect(tree->currentItem()).top(), top);
        QVERIFY(!folder.row("MakerNotes")->isExpanded());
    }

    void the_ends_of_the_folder_data() const
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("note");
        QTest::newRow("the last") << "d.jpg" << int(Qt::Key_Down) << "Last file in this folder";
        QTest::newRow("the first") << "a.jpg" << int(Qt::Key_Up) << "First file in this folder";
    }
    void the_ends_of_the_folder() const
    {
        QFETCH(QString, file);
        QFETCH(int, key);
        QFETCH(QString, note);
        Folder folder;
        folder.choose(file);
        const QList<QRect> layout = layout_of(folder.window);
        QCOMPARE(folder.note(), nullptr);
        QTest::keyClick(folder.tree(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(folder.shown(), file);
        QCOMPARE(folder.runs(), QStringList { file });
        QVERIFY(folder.note()->isVisible());
        QCOMPARE(folder.note()->text(), note);
        // Beside the select button, over the layout, which stays as it was, and whole.
        const QWidget *button = folder.window.findChild<QPushButton *>("select_button");
        QVERIFY(folder.note()->geometry().left() > button->geometry().right());
        QCOMPARE(folder.note()->geometry().center().y(), button->geometry().center().y());
        QVERIFY(folder.note()->geometry().right() < folder.window.width());
        QVERIFY(folder.note()->width() >= folder.note()->sizeHint().width());
        QCOMPARE(layout_of(folder.window), layout);
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(folder.note());
        QCOMPARE(heard->role(), QAccessible::Notification);
        QCOMPARE(heard->text(QAccessible::Name), note);
        QTest::keyClick(folder.tree(), Qt::Key(key), Qt::ControlModifier); // made again, to be heard again
        QCOMPARE(folder.window.findChildren<QLabel *>("folder_note").size(), 1);
        QCOMPARE(folder.runs(), QStringList { file });

        // The other way a file opens, and the note goes.
        QTest::keyClick(folder.tree(), Qt::Key(key == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down), Qt::ControlModifier);
        QCOMPARE(folder.note(), nullptr);
        QCOMPARE(folder.runs().size(), 2);
    }

    // A folder removed or renamed away since its file was shown: a step says so, and opens
    // nothing; once it is back, steps go on.
    void a_folder_that_can_no_longer_be_read_data() const
    {
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("key");
        QTest::newRow("removed, Ctrl+Down") << true << int(Qt::Key_Down);
        QTest::newRow("renamed away, Ctrl+Up") << false << int(Qt::Key_Up);
    }
    void a_folder_that_can_no_longer_be_read() const
    {
        QFETCH(bool, removed);
        QFETCH(int, key);
        Folder folder;
        folder.choose("b.jpg");
        const QString away = folder.dir.path() + "-away";
        QVERIFY(QDir().rename(folder.dir.path(), away));
        if (removed)
            QVERIFY(QDir(away).removeRecursively());
        QTest::keyClick(folder.tree(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(folder.note()->text(), QString("This folder can no longer be read"));
        QCOMPARE(QAccessible::queryAccessibleInterface(folder.note())->role(), QAccessible::Notification);
        QCOMPARE(folder.shown(), QString("b.jpg"));
        QCOMPARE(folder.runs(), QStringList { "b.jpg" });
        if (removed)
            return;
        QVERIFY(QDir().rename(away, folder.dir.path()));
        QTest::keyClick(folder.tree(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(folder.shown(), QString("a.jpg"));
        QCOMPARE(folder.note(), nullptr);
    }

    // The label's tooltip and its description for screen readers say where the file stands; a
    // step is heard, the new file's name and place, though nothing new shows on the screen.
    void the_label_says_where_the_file_stands() const
    {
        Folder folder;
        const auto description = [&] {
            return QAccessible::queryAccessibleInterface(file_label(folder.window))->text(QAccessible::Description);
        };
        const auto notifications = [&] {
            QList<NotificationLabel *> shown = folder.window.findChildren<NotificationLabel *>();
            shown.removeIf([](const QWidget *label) { return !label->isVisible(); });
            return shown;
        };
        folder.choose("b.jpg");
        QCOMPARE(file_label(folder.window)->toolTip(), plain_tooltip(folder.path("b.jpg") + "\n2 of 4 in this folder"));
        QCOMPARE(description(), QString("2 of 4 in this folder"));
        QCOMPARE(notifications().size(), 0);
        QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(file_label(folder.window)->toolTip(), plain_tooltip(folder.path("c.png") + "\n3 of 4 in this folder"));
        QCOMPARE(description(), QString("3 of 4 in this folder"));
        const QList<NotificationLabel *> heard = notifications();
        QCOMPARE(heard.size(), 1);
        QVERIFY(heard.front()->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(heard.front())->role(), QAccessible::Notification);
        QCOMPARE(
            QAccessible::queryAccessibleInterface(heard.front())->text(QAccessible::Name), QString("c.png, 3 of 4"));
        QCOMPARE(heard.front()->size(), QSize(1, 1));
        folder.choose("notes.txt"); // a type not listed, itself among them
        QCOMPARE(
            file_label(folder.window)->toolTip(), plain_tooltip(folder.path("notes.txt") + "\n5 of 5 in this folder"));
        QCOMPARE(notifications().size(), 0); // chosen, not stepped to
        QTest::keyClick(folder.tree(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(file_label(folder.window)->toolTip(), plain_tooltip(folder.path("d.jpg") + "\n4 of 4 in this folder"));
    }

    // A file that vanished since the folder was read shows its error row, as any file does.
    void a_vanished_file_shows_its_error() const
    {
        Folder folder;
        folder.choose("a.jpg");
        QVERIFY(QFile::remove(folder.path("b.jpg")));
        folder.add("b2.jpg", photo(300));
        QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(folder.shown(), QString("b2.jpg"));
        QVERIFY(QFile::remove(folder.path("c.png")));
        QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(folder.shown(), QString("d.jpg"));
    }

    void nothing_before_a_file_is_shown() const
    {
        Folder folder;
        for (const int key : { Qt::Key_Down, Qt::Key_Up })
            QTest::keyClick(folder.window.findChild<QWidget *>("select_button"), Qt::Key(key), Qt::ControlModifier);
        QTest::mouseClick(folder.tree()->viewport(), Qt::ForwardButton);
        folder.window.step_file(FolderStep::Next);
        QCOMPARE(file_label(folder.window)->text(), QString("No file selected"));
        QCOMPARE(folder.note(), nullptr);
        QVERIFY(folder.runs().isEmpty());
    }

    // Like a click, a step asked for while ExifTool works is not taken afterwards.
    void a_step_during_an_extraction_is_dropped() const
    {
        Folder folder;
        folder.choose("a.jpg");
        folder.window.set_file_chooser([&](auto...) {
            for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease })
                QCoreApplication::postEvent(folder.tree(), new QKeyEvent(type, Qt::Key_Down, Qt::ControlModifier));
            return folder.path("b.jpg");
        });
        folder.window.select_file();
        QCoreApplication::processEvents();
        QCOMPARE(folder.shown(), QString("b.jpg"));
        QCOMPARE(folder.runs(), (QStringList { "a.jpg", "b.jpg" }));
    }
};

QTEST_MAIN(TestFolderSteps)
#include "test_folder_steps.moc"
