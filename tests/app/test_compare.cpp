// Comparing the shown file with another one in the window, with real events: both menu items, the
// bar (its counts, "Show All Tags", its close button, Escape), the three columns and what a screen
// reader is told of their cells, stepping on with the other file kept, every copy while comparing,
// the find bar over the compared rows, and what ends the comparison.
#include "app/exif_viewer_app.h"
#include "app/result_tree.h"
#include "app/shown_text.h"
#include "metadata/file_comparison.h"
#include "tree_picture.h"
#include "window_over_folder.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include <chrono>
#include <utility>

using namespace kestrova;

namespace {

// ExifTool's replies: b.jpg is a's copy with another ISO, an artist and no title; c.jpg another ISO.
const char *const a_reply = R"([{"SourceFile":"a.jpg","File:System:FileName":"a.jpg","File:FileType":"JPEG",
    "EXIF:IFD0:Make":"Kestrova Optics","EXIF:ExifIFD:ISO":100,"XMP:XMP-dc:Title":"Hover\nat dawn"}])";
const char *const b_reply = R"([{"SourceFile":"b.jpg","File:System:FileName":"b.jpg","File:FileType":"JPEG",
    "EXIF:IFD0:Make":"Kestrova Optics","EXIF:ExifIFD:ISO":200,"EXIF:IFD0:Artist":"Zoë"}])";
const char *const c_reply = R"([{"SourceFile":"c.jpg","File:System:FileName":"c.jpg","File:FileType":"JPEG",
    "EXIF:IFD0:Make":"Kestrova Optics","EXIF:ExifIFD:ISO":400,"XMP:XMP-dc:Title":"Hover\nat dawn"}])";
// ExifTool read nothing of d.jpg: no reply at all.
const char *const unread_reply = "";

// What a tree shows, row by row: a top-level row's text alone, each child as "  tag = value",
// or "  tag = this | other" with three columns.
QStringList shown_rows_of(const QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        lines << item->text(0);
        for (int j = 0; j < item->childCount(); ++j) {
            const QTreeWidgetItem *tag = item->child(j);
            lines << "  " + tag->text(0) + " = " + tag->text(1)
                    + (tree->columnCount() == 3 ? " | " + tag->text(2) : QString());
        }
    }
    return lines;
}

ExtractionOutcome outcome(const QByteArray &reply)
{
    return outcome_of_reply(std::string_view(reply.constData(), static_cast<std::size_t>(reply.size())));
}

// What the tree shows of a file's own rows.
QStringList own_rows(const QByteArray &reply)
{
    QTreeWidget tree;
    for (const TopLevelRow &row : outcome(reply).rows)
        tree.addTopLevelItem(top_level_item(row));
    return picture(&tree);
}

// Where `item` stands among the rows of `tree`, all of them open, as a screen reader counts them.
int table_row(const QTreeWidget &tree, const QTreeWidgetItem *item)
{
    int row = 0;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *top = tree.topLevelItem(i);
        if (top == item)
            return row;
        ++row;
        for (int j = 0; j < top->childCount(); ++j, ++row)
            if (top->child(j) == item)
                return row;
    }
    return -1;
}

// The delegate's own view of a cell, as it paints it.
struct ShownCell : CellTextDelegate {
    using CellTextDelegate::CellTextDelegate;
    using CellTextDelegate::initStyleOption;
};

QStringList header_labels(const QTreeWidget *tree)
{
    QStringList labels;
    for (int c = 0; c < tree->columnCount(); ++c)
        labels << tree->headerItem()->text(c);
    return labels;
}

// The window over a folder whose files hold ExifTool's reply for each: the stand-in ExifTool
// prints the file it is given, and notes each one in `runs`. The file dialog answers `chosen`, and
// notes what it was asked.
struct Folder : WindowOverFolder {
    Folder()
        : WindowOverFolder("for argument; do file=\"$argument\"; done\n"
                           "printf '%s\\n' \"$file\" >> \"$here/runs\"\n"
                           // Held, once asked, until told to go on.
                           "if [ -e \"$here/hold\" ]; then echo > \"$here/working\"\n"
                           "    while [ ! -e \"$here/go\" ]; do sleep 0.01; done; fi\n"
                           "cat \"$file\"\n")
    {
        add("a.jpg", a_reply);
        add("b.jpg", b_reply);
        add("c.jpg", c_reply);
        add("d.jpg", unread_reply);
        window.set_file_chooser(
            [this](QWidget *, const QString &caption, const QString &directory, const QString &filter, QString *) {
                asked << QStringList { caption, directory, filter };
                return chosen;
            });
    }

    // A reply's object names the file by its path, as ExifTool's does.
    void add(const QString &name, QByteArray content) const
    {
        const QByteArray named = "\"SourceFile\":\"" + name.toUtf8() + '"';
        const QByteArray source_file = "\"SourceFile\":\"" + QFile::encodeName(path(name)) + '"';
        if (content.contains(named))
            content.replace(named, source_file);
        else if (content.startsWith("[{"))
            content.insert(2, source_file + ',');
        write(name, content);
    }
    // The reply for the file `name`, as the stand-in gives it.
    [[nodiscard]] QByteArray reply(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Compares the shown file with `name`, chosen in the dialog of "Compare With…".
    void compare_with(const QString &name)
    {
        chosen = path(name);
        menu("Compare With\u2026");
    }
    [[nodiscard]] QWidget *bar() const { return window.findChild<QWidget *>("compare_bar"); }
    [[nodiscard]] QLabel *counts() const { return window.findChild<QLabel *>("compare_counts"); }
    [[nodiscard]] QToolButton *button(const char *name) const { return window.findChild<QToolButton *>(name); }

    QList<QStringList> asked;
};

const QStringList b_with_a { "EXIF", "  ExifIFD:ISO = 200 | 100", "  IFD0:Artist = Zoë | \u2014", "XMP",
    "  XMP-dc:Title = \u2014 | Hover\nat dawn" };

// The text kestrova-dump --compare OTHER prints for `this_reply`, with or without --all.
QString compared_text(const QByteArray &this_reply, const QByteArray &other_reply, const QString &other, bool all)
{
    return comparison_text(shown_comparison(*compare_files(outcome(this_reply), outcome(other_reply)), all), other);
}

} // namespace

class TestCompare : public QObject {
    Q_OBJECT

private slots:
    void the_menu_offers_a_comparison_once_a_file_is_shown() const
    {
        Folder folder;
        const QStringList steps { "Copy All", "Find…", "Show Raw Values", "Show Tag IDs", "Next File",
            "Previous File" };
        QCOMPARE(folder.menu(), steps);
        folder.choose("a.jpg");
        QCOMPARE(folder.menu(), steps + QStringList { "Compare With…" });
        QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(folder.menu(), (steps + QStringList { "Compare With…", "Compare With Previous File" }));
    }

    // "Compare With…": the dialog with the same filters, in the shown file's folder; the other
    // file read by ExifTool; the bar and the three columns, only what differs, every group open.
    void compare_with_a_chosen_file() const
    {
        Folder folder;
        folder.choose("b.jpg");
        const QStringList own = picture(folder.tree());
        QVERIFY(folder.bar()->isHidden());
        folder.compare_with("a.jpg");
        QCOMPARE(folder.asked.size(), 2);
        QCOMPARE(folder.asked[1][0], QString("Compare With"));
        QCOMPARE(folder.asked[1][1], folder.dir.path() + "/");
        QCOMPARE(folder.asked[1][2], folder.asked[0][2]);
        QCOMPARE(folder.runs(), (QStringList { "b.jpg", "a.jpg" }));
        QCOMPARE(file_label(folder.window)->text(), "Selected File: " + folder.path("b.jpg"));

        QVERIFY(folder.bar()->isVisible());
        QCOMPARE(folder.counts()->text(),
            QString("Compared with a.jpg: 1 different, 1 only in this file, 1 only in the other file"));
        QCOMPARE(folder.counts()->toolTip(), plain_tooltip(folder.path("a.jpg")));
        QCOMPARE(header_labels(folder.tree()), (QStringList { "Tag", "This File", "Other File" }));
        QCOMPARE(folder.tree()->headerItem()->toolTip(1), plain_tooltip(folder.path("b.jpg")));
        QCOMPARE(folder.tree()->headerItem()->toolTip(2), plain_tooltip(folder.path("a.jpg")));
        QCOMPARE(shown_rows_of(folder.tree()), b_with_a);
        QVERIFY(folder.row("EXIF")->isExpanded() && folder.row("XMP")->isExpanded());
        // Above the tree, which gives up the height; the window keeps its size.
        QCOMPARE(folder.window.size(), QSize(800, 700));
        QVERIFY(folder.bar()->geometry().bottom() < folder.tree()->geometry().top());
        QCOMPARE(folder.window.focusWidget(), folder.tree());

        // Ended, the window is as it was.
        QTest::keyClick(folder.tree(), Qt::Key_Escape);
        QVERIFY(folder.bar()->isHidden());
        QCOMPARE(picture(folder.tree()), own);
        QCOMPARE(header_labels(folder.tree()), (QStringList { "Tag", "Value" }));
        QCOMPARE(folder.tree()->headerItem()->toolTip(1), QString());
        QCOMPARE(folder.copied(QKeySequence("Ctrl+Shift+C")), clipboard_text(outcome(folder.reply("b.jpg")).rows));
    }

    // The file shown before, from the rows still held: no ExifTool run.
    void compare_with_the_previous_file() const
    {
        Folder folder;
        folder.choose("a.jpg");
        QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(folder.runs(), (QStringList { "a.jpg", "b.jpg" }));
        folder.menu("Compare With Previous File");
        QCOMPARE(folder.runs(), (QStringList { "a.jpg", "b.jpg" }));
        QCOMPARE(folder.counts()->text(),
            QString("Compared with a.jpg: 1 different, 1 only in this file, 1 only in the other file"));
        QCOMPARE(shown_rows_of(folder.tree()), b_with_a);
    }

    // What ends a comparison, and what does not: the find bar takes Escape while it is open.
    void ending_the_comparison_data() const
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the close button") << "close";
        QTest::newRow("Escape in the bar") << "escape in the bar";
        QTest::newRow("Escape in the tree") << "escape in the tree";
        QTest::newRow("a file chosen in the dialog") << "dialog";
        QTest::newRow("a file dropped") << "drop";
        QTest::newRow("a file named on the command line") << "argument";
    }
    void ending_the_comparison() const
    {
        QFETCH(QString, how);
        Folder folder;
        folder.choose("b.jpg");
        folder.compare_with("a.jpg");
        QTest::keySequence(folder.tree(), QKeySequence::Find);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // closes the find bar only
        QVERIFY(folder.bar()->isVisible());
        if (how == "close") {
            QTest::mouseClick(folder.button("compare_close"), Qt::LeftButton);
        } else if (how == "escape in the bar") {
            folder.button("compare_all_tags")->setFocus();
            QTest::keyClick(folder.button("compare_all_tags"), Qt::Key_Escape);
        } else if (how == "escape in the tree") {
            QTest::keyClick(folder.tree(), Qt::Key_Escape);
        } else if (how == "dialog") {
            folder.choose("c.jpg");
        } else if (how == "drop") {
            QMimeData data;
            data.setUrls({ QUrl::fromLocalFile(folder.path("c.jpg")) });
            const QPoint centre = folder.window.rect().center();
            QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&folder.window, &enter);
            QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&folder.window, &drop);
            QCoreApplication::processEvents(); // the file opens once the drop is answered
        } else {
            folder.window.open_argument(folder.path("c.jpg"));
        }
        QVERIFY(folder.bar()->isHidden());
        QCOMPARE(header_labels(folder.tree()), (QStringList { "Tag", "Value" }));
        const bool opened = how == "dialog" || how == "drop" || how == "argument";
        QCOMPARE(picture(folder.tree()), own_rows(folder.reply(opened ? "c.jpg" : "b.jpg")));
        QCOMPARE(folder.copied(QKeySequence("Ctrl+Shift+C")),
            clipboard_text(outcome(folder.reply(opened ? "c.jpg" : "b.jpg")).rows));
        QCOMPARE(folder.runs().size(), opened ? 3 : 2);
    }

    // "Show All Tags": the tags that are the same too, and the file-system tags, as --all; the
    // groups the user closed stay closed, the current row current.
    void show_all_tags() const
    {
        Folder folder;
        folder.choose("b.jpg");
        folder.compare_with("a.jpg");
        folder.row("XMP")->setExpanded(false);
        folder.tree()->setCurrentItem(folder.row("EXIF", "IFD0:Artist"));
        QToolButton *all = folder.button("compare_all_tags");
        QVERIFY(all->isCheckable() && !all->isChecked());
        QTest::mouseClick(all, Qt::LeftButton);
        QVERIFY(all->isChecked());
        QCOMPARE(shown_rows_of(folder.tree()),
            (QStringList { "File", "  FileType = JPEG | JPEG", "  System:FileName = b.jpg | a.jpg", "EXIF",
                "  ExifIFD:ISO = 200 | 100", "  IFD0:Artist = Zoë | \u2014",
                "  IFD0:Make = Kestrova Optics | Kestrova Optics", "General",
                "  SourceFile = " + folder.path("b.jpg") + " | " + folder.path("a.jpg"), "XMP",
                "  XMP-dc:Title = \u2014 | Hover\nat dawn" }));
        QVERIFY(folder.row("File")->isExpanded() && folder.row("EXIF")->isExpanded());
        QVERIFY(!folder.row("XMP")->isExpanded());
        QCOMPARE(folder.tree()->currentItem(), folder.row("EXIF", "IFD0:Artist"));
        QCOMPARE(folder.copied(QKeySequence("Ctrl+Shift+C")),
            compared_text(folder.reply("b.jpg"), folder.reply("a.jpg"), folder.path("a.jpg"), true));
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(shown_rows_of(folder.tree()), b_with_a);
    }

    // The sign of a difference that needs no colour, and what a screen reader reads of each cell.
    void the_cells_of_a_comparison_data() const
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("names"); // of the three cells
        QTest::addColumn<QString>("description"); // of the tag's cell
        QTest::addColumn<bool>("marked");
        QTest::newRow("different") << "EXIF"
                                   << "ExifIFD:ISO" << QStringList { "ExifIFD:ISO", "200", "100" }
                                   << "Different. This file: 200. Other file: 100" << true;
        QTest::newRow("only in this file")
            << "EXIF"
            << "IFD0:Artist" << QStringList { "IFD0:Artist", "Zoë", "not in the other file" }
            << "Only in this file: Zoë" << true;
        QTest::newRow("only in the other file")
            << "XMP"
            << "XMP-dc:Title" << QStringList { "XMP-dc:Title", "not in this file", "Hover\nat dawn" }
            << "Only in the other file: Hover\nat dawn" << true;
        QTest::newRow("the same") << "EXIF"
                                  << "IFD0:Make" << QStringList { "IFD0:Make", "Kestrova Optics", "Kestrova Optics" }
                                  << "The same in both: Kestrova Optics" << false;
    }
    void the_cells_of_a_comparison() const
    {
        QFETCH(QString, top);
        QFETCH(QString, tag);
        QFETCH(QStringList, names);
        QFETCH(QString, description);
        QFETCH(bool, marked);
        Folder folder;
        folder.choose("b.jpg");
        folder.compare_with("a.jpg");
        QTest::mouseClick(folder.button("compare_all_tags"), Qt::LeftButton);
        folder.tree()->expandAll();
        const QTreeWidgetItem *item = folder.row(top, tag);
        QVERIFY(item != nullptr);
        QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(folder.tree())->tableInterface();
        const int row = table_row(*folder.tree(), item);
        QStringList heard;
        for (int column = 0; column < 3; ++column)
            heard << table->cellAt(row, column)->text(QAccessible::Name);
        QCOMPARE(heard, names);
        QCOMPARE(table->cellAt(row, 0)->text(QAccessible::Description), description);
        // The sign in the tag's cell, and the values there are in bold.
        const QModelIndex index = folder.tree()->indexFromItem(item);
        QCOMPARE(index.data(cell_sign_role).toString(), marked ? QString("\u2260") : QString());
        for (int column = 1; column < 3; ++column) {
            const bool present = !names[column].startsWith("not in");
            QCOMPARE(index.siblingAtColumn(column).data(Qt::FontRole).value<QFont>().bold(), marked && present);
        }
        const ShownCell delegate;
        QStyleOptionViewItem cell;
        delegate.initStyleOption(&cell, index);
        QCOMPARE(cell.text, marked ? "\u2260 " + tag : tag);
    }

    // Ctrl+Down and Ctrl+Up keep the other file as the reference, and the place as a step does.
    void a_step_keeps_the_reference() const
    {
        Folder folder;
        folder.choose("b.jpg");
        folder.compare_with("a.jpg");
        folder.tree()->setCurrentItem(folder.row("EXIF", "ExifIFD:ISO"));
        QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(file_label(folder.window)->text(), "Selected File: " + folder.path("c.jpg"));
        QCOMPARE(folder.counts()->text(),
            QString("Compared with a.jpg: 1 different, 0 only in this file, 0 only in the other file"));
        QCOMPARE(shown_rows_of(folder.tree()), (QStringList { "EXIF", "  ExifIFD:ISO = 400 | 100" }));
        QCOMPARE(folder.tree()->currentItem(), folder.row("EXIF", "ExifIFD:ISO"));
        QCOMPARE(folder.tree()->headerItem()->toolTip(1), plain_tooltip(folder.path("c.jpg")));
        QCOMPARE(folder.tree()->headerItem()->toolTip(2), plain_tooltip(folder.path("a.jpg")));
        QCOMPARE(folder.copied(QKeySequence("Ctrl+Shift+C")),
            compared_text(folder.reply("c.jpg"), folder.reply("a.jpg"), folder.path("a.jpg"), false));

        // A file that cannot be read shows its error, and the bar says why it is not compared.
        QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(picture(folder.tree()), QStringList { "Failed to extract metadata: ExifTool gave no reply" });
        QCOMPARE(header_labels(folder.tree()), (QStringList { "Tag", "Value" }));
        QCOMPARE(folder.counts()->text(),
            QString("Comparison with a.jpg failed: this file could not be read (ExifTool gave no reply)"));
        QVERIFY(!folder.button("compare_all_tags")->isEnabled());
        QCOMPARE(folder.copied(QKeySequence("Ctrl+Shift+C")),
            QString("--- Failed to extract metadata: ExifTool gave no reply ---\n"));

        // Back, and compared again; the other file was read once.
        QTest::keyClick(folder.tree(), Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(folder.tree(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(shown_rows_of(folder.tree()), b_with_a);
        QCOMPARE(folder.runs(), (QStringList { "b.jpg", "a.jpg", "c.jpg", "d.jpg", "c.jpg", "b.jpg" }));
    }

    void another_file_that_cannot_be_read() const
    {
        Folder folder;
        folder.choose("b.jpg");
        folder.row("EXIF")->setExpanded(true);
        folder.compare_with("d.jpg");
        QVERIFY(folder.bar()->isVisible());
        QCOMPARE(folder.counts()->text(),
            QString("Comparison with d.jpg failed: the other file could not be read (ExifTool gave no reply)"));
        QCOMPARE(picture(folder.tree()), own_rows(folder.reply("b.jpg")));
        QCOMPARE(expanded_groups(*folder.tree()), QSet<QString> { "EXIF" });
        QCOMPARE(header_labels(folder.tree()), (QStringList { "Tag", "Value" }));
        QCOMPARE(folder.copied(QKeySequence("Ctrl+Shift+C")), clipboard_text(outcome(folder.reply("b.jpg")).rows));
    }

    // Copy All and the button give kestrova-dump --compare's text of that file; Ctrl+C a row's;
    // Copy Value the value of the cell the user is on, which Left and Right move between.
    void copies_while_comparing() const
    {
        Folder folder;
        folder.choose("b.jpg");
        folder.compare_with("a.jpg");
        const QString whole = "Compared with " + folder.path("a.jpg")
            + ": 1 different, 1 only in this file, 1 only in the other file\n\n"
              "--- EXIF ---\n< ExifIFD:ISO: 200\n> ExifIFD:ISO: 100\n< IFD0:Artist: Zoë\n\n"
              "--- XMP ---\n> XMP-dc:Title: Hover\n> at dawn\n\n";
        QCOMPARE(folder.copied(QKeySequence("Ctrl+Shift+C")), whole);
        QGuiApplication::clipboard()->setText("nothing copied");
        QTest::mouseClick(folder.window.findChild<QWidget *>("copy_button"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);

        QTreeWidget *tree = folder.tree();
        tree->setFocus();
        tree->setCurrentItem(folder.row("EXIF"));
        QCOMPARE(folder.copied(QKeySequence::Copy),
            QString("--- EXIF ---\n< ExifIFD:ISO: 200\n> ExifIFD:ISO: 100\n"
                    "< IFD0:Artist: Zoë\n"));
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(folder.copied(QKeySequence::Copy), QString("< ExifIFD:ISO: 200\n> ExifIFD:ISO: 100"));

        // Copy Value from the menu, opened on the current cell or at `at`.
        const auto copy_value = [&](std::optional<QPoint> at = std::nullopt) {
            QGuiApplication::clipboard()->setText("nothing copied");
            pick_in_menu(*tree, at.value_or(tree->visualRect(tree->currentIndex()).center()), "Copy Value");
            return QGuiApplication::clipboard()->text();
        };
        QCOMPARE(copy_value(), QString("200")); // on the tag: this file's
        QTest::keyClick(tree, Qt::Key_Right);
        QCOMPARE(tree->currentColumn(), 1);
        QCOMPARE(copy_value(), QString("200"));
        QTest::keyClick(tree, Qt::Key_Right);
        QCOMPARE(copy_value(), QString("100"));
        QTest::keyClick(tree, Qt::Key_Right); // no further
        QCOMPARE(tree->currentColumn(), 2);
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(copy_value(), QString("nothing copied")); // "—": the other file has none
        QTest::keyClick(tree, Qt::Key_Left);
        QCOMPARE(copy_value(), QString("Zoë"));
        QTest::keyClick(tree, Qt::Key_Left);
        QCOMPARE(tree->currentColumn(), 0);
        QCOMPARE(tree->currentItem(), folder.row("EXIF", "IFD0:Artist"));

        // The menu opened on a cell of another row takes that cell; a click makes a cell current.
        const auto cell = [&](const QString &top, const QString &tag, int column) {
            return tree->visualRect(tree->indexFromItem(folder.row(top, tag), column)).center();
        };
        QCOMPARE(copy_value(cell("XMP", "XMP-dc:Title", 2)), QString("Hover\nat dawn"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell("EXIF", "ExifIFD:ISO", 2));
        QCOMPARE(tree->currentColumn(), 2);
        QCOMPARE(copy_value(), QString("100"));
    }

    // The find bar filters the compared rows by its rule, and Copy Shown Rows gives what
    // kestrova-dump --compare --find prints.
    void the_find_bar_over_a_comparison() const
    {
        Folder folder;
        folder.choose("b.jpg");
        folder.compare_with("a.jpg");
        QTest::keySequence(folder.tree(), QKeySequence::Find);
        QTest::keyClicks(QApplication::focusWidget(), "dawn");
        QTRY_COMPARE(folder.window.findChild<QLabel *>("find_count")->text(), QString("1 of 3 tags"));
        QVERIFY(folder.row("EXIF")->isHidden());
        QVERIFY(!folder.row("XMP")->isHidden());
        folder.menu("Copy Shown Rows");
        QCOMPARE(QGuiApplication::clipboard()->text(),
            "Compared with " + folder.path("a.jpg")
                + ": 1 different, 1 only in this file, 1 only in the other file\n\n"
                  "--- XMP ---\n> XMP-dc:Title: Hover\n> at dawn\n\n");
        QCOMPARE(folder.copied(QKeySequence("Ctrl+Shift+C")),
            compared_text(folder.reply("b.jpg"), folder.reply("a.jpg"), folder.path("a.jpg"), false));
        // Escape in the tree goes to the open find bar, which clears its text, not to the comparison.
        auto *field = folder.window.findChild<QLineEdit *>("find_field");
        folder.tree()->setFocus();
        QTest::keyClick(folder.tree(), Qt::Key_Escape);
        QVERIFY(folder.bar()->isVisible());
        QCOMPARE(field->text(), QString());
        // Ended, the find text filters the file's own rows.
        QTest::keyClicks(field, "dawn");
        QTest::mouseClick(folder.button("compare_close"), Qt::LeftButton);
        QTRY_COMPARE(folder.window.findChild<QLabel *>("find_count")->text(), QString("No tags match"));
    }

    // The bars' buttons, pressed as a screen reader presses them while ExifTool works on the next
    // file, are refused as every command is: the find bar stays open, the comparison as it was.
    void the_bars_buttons_wait_for_exiftool() const
    {
        Folder folder;
        folder.window.set_extraction_times({ std::chrono::hours(1), std::chrono::hours(1) });
        folder.choose("b.jpg");
        folder.compare_with("a.jpg");
        QTest::keySequence(folder.tree(), QKeySequence::Find);
        QTest::keyClicks(QApplication::focusWidget(), "ISO");
        QTRY_COMPARE(folder.window.findChild<QLabel *>("find_count")->text(), QString("1 of 3 tags"));
        QVERIFY(QFile(folder.exiftool.dir() + "/hold").open(QIODevice::WriteOnly));
        bool pressed = false;
        QTimer meanwhile;
        connect(&meanwhile, &QTimer::timeout, [&] {
            if (folder.exiftool.file("working").isEmpty() || std::exchange(pressed, true))
                return;
            folder.button("compare_all_tags")->click();
            folder.button("find_close")->click();
            QVERIFY(QFile(folder.exiftool.dir() + "/go").open(QIODevice::WriteOnly));
        });
        meanwhile.start(10);
        folder.tree()->setFocus();
        QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(pressed);
        QCOMPARE(file_label(folder.window)->text(), "Selected File: " + folder.path("c.jpg"));
        QVERIFY(!folder.button("compare_all_tags")->isChecked());
        QVERIFY(folder.window.findChild<QWidget *>("find_bar")->isVisible());
        QCOMPARE(shown_rows_of(folder.tree()), (QStringList { "EXIF", "  ExifIFD:ISO = 400 | 100" }));
    }

    // Tab goes through the bar as it is laid out, above the tree.
    void tab_order_while_comparing() const
    {
        Folder folder;
        folder.choose("b.jpg");
        folder.compare_with("a.jpg");
        folder.window.findChild<QWidget *>("select_button")->setFocus();
        QStringList order;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(
            order, (QStringList { "compare_all_tags", "compare_close", "result_tree", "help_button", "copy_button" }));
    }

    // The counts line is a notification, shown again at each comparison so that it is heard.
    void the_counts_are_heard() const
    {
        Folder folder;
        folder.choose("b.jpg");
        int shown = 0;
        struct ShowCounter : QObject {
            int *count;
            explicit ShowCounter(int *c)
                : count(c)
            {
            }
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Show)
                    ++*count;
                return false;
            }
        } counter(&shown);
        folder.counts()->installEventFilter(&counter);
        folder.compare_with("a.jpg");
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(folder.counts());
        QCOMPARE(heard->role(), QAccessible::Notification);
        QCOMPARE(heard->text(QAccessible::Name), folder.counts()->text());
        QVERIFY(shown >= 1);
        const int before = shown;
        QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(shown, before + 1);
    }
};

QTEST_MAIN(TestCompare)
#include "test_compare.moc"
