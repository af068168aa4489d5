// What the window shows of a tag beyond its two cells, with real events: "Show Tag IDs" and "Show
// Raw Values" from the tree's menu and its header's, their columns, ExifTool asked for them (-l -H)
// only while one is on, the place kept as a view switches, every copy and the find bar in a view,
// a comparison in a view; and each value whole: Copy Value and Show Value (Enter, Space, a
// double-click, the menu), its box, its Copy and Escape, and what a screen reader hears of it.
#include "app/boxes.h"
#include "app/exif_viewer_app.h"
#include "app/find_bar.h"
#include "app/notification_label.h"
#include "metadata/clipboard_text.h"
#include "metadata/file_comparison.h"
#include "tree_picture.h"
#include "window_over_folder.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

using namespace kestrova;

namespace {

// 419 characters, the last word far past the cut of 200.
const QString caption = QString("A kestrel hovering over the meadow, ").repeated(11) + "by the road to kandahar";

// a.jpg's tags as ExifTool gives them for the file at `path` with -j, and with -l -H -j; b.jpg is
// a's copy turned back upright, with another ISO.
QByteArray plain_reply(const QString &path, const char *orientation, int iso)
{
    return QString(R"([{"SourceFile":"%1","File:System:FileName":"%2","EXIF:IFD0:Orientation":"%3",
        "EXIF:ExifIFD:ColorSpace":"sRGB","EXIF:ExifIFD:ISO":%4,"XMP:XMP-dc:Description":"%5"}])")
        .arg(path, QFileInfo(path).fileName(), orientation)
        .arg(iso)
        .arg(caption)
        .toUtf8();
}
QByteArray detailed_reply(const QString &path, const char *orientation, int orientation_number, int iso)
{
    return QString(R"([{"SourceFile":"%1","File:System:FileName":{"desc":"File Name","id":"FileName","val":"%2"},
        "EXIF:IFD0:Orientation":{"desc":"Orientation","id":"0x0112","num":%4,"val":"%3"},
        "EXIF:ExifIFD:ColorSpace":{"desc":"Color Space","id":"0xa001","num":1,"val":"sRGB"},
        "EXIF:ExifIFD:ISO":{"desc":"ISO","id":"0x8827","val":%5},
        "XMP:XMP-dc:Description":{"desc":"Description","id":"description","val":"%6"}}])")
        .arg(path, QFileInfo(path).fileName(), orientation)
        .arg(orientation_number)
        .arg(iso)
        .arg(caption)
        .toUtf8();
}

// The window over a folder whose files hold ExifTool's replies: NAME for -j, NAME.lH for -l -H -j.
// The stand-in ExifTool prints the one it is asked for and notes each run in `runs`, as "a.jpg"
// or "a.jpg -l -H" with the arguments that stand before "-j".
struct Folder : WindowOverFolder {
    explicit Folder(const QByteArray &wait = {})
        : WindowOverFolder(wait
            + "form=; for argument; do case $argument in -l|-H) form=\"$form $argument\" ;; esac; file=\"$argument\"; "
              "done\n"
              "printf '%s%s\\n' \"$file\" \"$form\" >> \"$here/runs\"\n"
              "if [ -n \"$form\" ]; then cat \"$file.lH\"; else cat \"$file\"; fi\n")
    {
        write("a.jpg", plain_reply(path("a.jpg"), "Rotate 90 CW", 100));
        write("a.jpg.lH", detailed_reply(path("a.jpg"), "Rotate 90 CW", 6, 100));
        write("b.jpg", plain_reply(path("b.jpg"), "Horizontal (normal)", 200));
        write("b.jpg.lH", detailed_reply(path("b.jpg"), "Horizontal (normal)", 1, 200));
    }

    // Picks `item` in the menu of the tree, opened on `row` or below the rows, or of its header;
    // returns the menu's texts.
    QStringList menu(const QString &item, QTreeWidgetItem *row = nullptr, bool header = false)
    {
        if (!header)
            return WindowOverFolder::menu(item, row);
        const QStringList texts = pick_in_menu(*tree()->header(), QPoint(10, 5), item);
        activate(window);
        return texts;
    }
    // `text` typed into the find bar, once the tree shows its rows.
    void find(const QString &text) const
    {
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Find);
        QTest::keyClicks(QApplication::focusWidget(), text);
        const auto *bar = static_cast<const FindBar *>(window.findChild<QWidget *>("find_bar"));
        QVERIFY(QTest::qWaitFor([bar] { return !bar->is_filtering(); }));
    }
    [[nodiscard]] QString count() const { return window.findChild<QLabel *>("find_count")->text(); }
    [[nodiscard]] QStringList headers() const
    {
        QStringList labels;
        for (int c = 0; c < tree()->columnCount(); ++c)
            labels << tree()->headerItem()->text(c);
        return labels;
    }
    // What each tag row of `group` shows, "tag | cell | cell…" (each cell's first 20 characters),
    // under the group's text.
    [[nodiscard]] QStringList cells(const QString &group) const
    {
        QStringList lines;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *top = tree()->topLevelItem(i);
            if (top->text(0) != group)
                continue;
            lines << top->text(0);
            for (int j = 0; j < top->childCount(); ++j) {
                QStringList row;
                for (int c = 0; c < tree()->columnCount(); ++c)
                    row << top->child(j)->text(c).left(20);
                lines << "  " + row.join(" | ");
            }
        }
        return lines;
    }
    // What the rows that kestrova-dump reads from `reply` give in `view`.
    [[nodiscard]] static QString text_of(const QString &name, const TagView &view)
    {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(name));
        return clipboard_text(outcome_of_reply(file.readAll().toStdString(), {}, reply_form_for(view)).rows, view);
    }
};

// Runs `inspect` on the box that opens next, once it is open; then presses Escape in it.
void on_next_box(const std::function<void(ValueBox *)> &inspect)
{
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, inspect] {
        auto *box = qobject_cast<ValueBox *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        inspect(box);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    poll->start(10);
}

// A double-click as the system delivers it: a click, then a press that comes as a double-click.
void double_click(QTreeWidget *tree, const QTreeWidgetItem *item)
{
    const QPoint centre = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);
}

const TagView ids { false, true, false };
const TagView raw_values { false, false, true };
const TagView both { false, true, true };

} // namespace

Q_DECLARE_METATYPE(TagView)

class TestTagViews : public QObject {
    Q_OBJECT

private slots:
    void a_view_from_either_menu_data() const
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("cells");
        const QStringList ids_columns { "Tag", "ID", "Value" };
        const QStringList ids_cells { "EXIF", "  ExifIFD:ColorSpace | 0xa001 | sRGB", "  ExifIFD:ISO | 0x8827 | 100",
            "  IFD0:Orientation | 0x0112 | Rotate 90 CW" };
        const QStringList raw_columns { "Tag", "Value", "Raw Value" };
        // No raw cell where ExifTool gives no number of its own.
        const QStringList raw_cells { "EXIF", "  ExifIFD:ColorSpace | sRGB | 1", "  ExifIFD:ISO | 100 | ",
            "  IFD0:Orientation | Rotate 90 CW | 6" };
        QTest::newRow("IDs, the tree's menu") << "Show Tag IDs" << false << ids_columns << ids_cells;
        QTest::newRow("IDs, the header's menu") << "Show Tag IDs" << true << ids_columns << ids_cells;
        QTest::newRow("raw values, the tree's menu") << "Show Raw Values" << false << raw_columns << raw_cells;
        QTest::newRow("raw values, the header's menu") << "Show Raw Values" << true << raw_columns << raw_cells;
    }
    void a_view_from_either_menu() const
    {
        QFETCH(QString, view);
        QFETCH(bool, header);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, cells);
        Folder folder;
        folder.choose("a.jpg");
        QCOMPARE(folder.menu({}, nullptr, true), (QStringList { "Show Raw Values", "Show Tag IDs" }));
        folder.menu(view, nullptr, header);
        QCOMPARE(folder.headers(), columns);
        QCOMPARE(folder.cells("EXIF"), cells);
        // Read again, with -l -H; the other menu shows the view on.
        QCOMPARE(folder.runs(), (QStringList { "a.jpg", "a.jpg -l -H" }));
        QAction *action = nullptr;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            for (QAction *shown : menu->actions())
                if (shown->text() == view)
                    action = shown;
            menu->close();
        });
        if (header)
            emit folder.tree()->customContextMenuRequested(QPoint(10, 5));
        else
            emit folder.tree()->header()->customContextMenuRequested(QPoint(10, 5));
        QVERIFY(action != nullptr && action->isChecked());

        // Off again: the two columns, and ExifTool asked as at first.
        folder.menu(view, nullptr, !header);
        QCOMPARE(folder.headers(), (QStringList { "Tag", "Value" }));
        QCOMPARE(folder.runs(), (QStringList { "a.jpg", "a.jpg -l -H", "a.jpg" }));
    }

    // The columns come and go in the window's fixed width: the values take what the others leave,
    // and what the user drags from the tag's column.
    void the_columns_share_the_width() const
    {
        Folder folder;
        folder.choose("a.jpg");
        const QSize size = folder.window.size();
        QHeaderView *header = folder.tree()->header();
        const int width = folder.tree()->viewport()->width();
        const auto widths = [&] {
            QList<int> list;
            for (int c = 0; c < header->count(); ++c)
                list << header->sectionSize(c);
            return list;
        };
        folder.menu("Show Tag IDs");
        folder.menu("Show Raw Values");
        QCOMPARE(folder.headers(), (QStringList { "Tag", "ID", "Value", "Raw Value" }));
        QCOMPARE(folder.window.size(), size);
        QList<int> shown = widths();
        QCOMPARE(shown.mid(0, 2), (QList<int> { 300, 100 }));
        QCOMPARE(header->length(), width);
        QVERIFY2(shown[2] > shown[3], "the value takes the rest");

        // The tag's border dragged 40 pixels to the right: the value gives them.
        const int border = header->sectionViewportPosition(1) - 1;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, header->height() / 2));
        QTest::mouseMove(header->viewport(), QPoint(border + 40, header->height() / 2));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 40, header->height() / 2));
        QCOMPARE(widths(), (QList<int> { 340, 100, shown[2] - 40, shown[3] }));
        QCOMPARE(header->length(), width);

        // The ID goes; the tag keeps what the user gave it, and the value takes the ID's room.
        folder.menu("Show Tag IDs");
        QCOMPARE(folder.headers(), (QStringList { "Tag", "Value", "Raw Value" }));
        shown = widths();
        QCOMPARE(shown[0], 340);
        QCOMPARE(header->length(), width);
        QCOMPARE(folder.window.size(), size);
        // Namespace rows have no ID or raw value; a status row spans every column.
        QCOMPARE(folder.row("EXIF")->text(2), QString());
        const QByteArray c = folder.path("c.jpg").toUtf8();
        folder.write("c.jpg", R"([{"SourceFile":")" + c + R"(","ExifTool:Error":"File is empty"}])");
        folder.write("c.jpg.lH",
            R"([{"SourceFile":")" + c + R"(","ExifTool:Error":{"desc":"Error","id":"Error","val":"File is empty"}}])");
        folder.choose("c.jpg");
        QVERIFY(folder.tree()->topLevelItem(0)->isFirstColumnSpanned());
    }

    // A switch reads the file again where the user stood: the groups open, the current row, the
    // find text, which then looks at the IDs too.
    void a_switch_keeps_the_place() const
    {
        Folder folder;
        folder.choose("a.jpg");
        folder.row("EXIF")->setExpanded(true);
        folder.tree()->setCurrentItem(folder.row("EXIF", "IFD0:Orientation"));
        folder.menu("Show Tag IDs", folder.row("EXIF", "IFD0:Orientation"));
        QCOMPARE(folder.runs().last(), QString("a.jpg -l -H"));
        QVERIFY(folder.row("EXIF")->isExpanded());
        QVERIFY(!folder.row("XMP")->isExpanded());
        QCOMPARE(folder.tree()->currentItem(), folder.row("EXIF", "IFD0:Orientation"));
        // Nor is it heard as a step to another file.
        for (const QLabel *note : folder.window.findChildren<NotificationLabel *>())
            QVERIFY2(!note->text().startsWith("a.jpg"), qPrintable(note->text()));

        // Found by its ID, which the rule looks at while IDs are shown.
        folder.tree()->setFocus();
        folder.find("0xa001");
        QCOMPARE(folder.count(), QString("1 of 6 tags"));
        folder.menu("Show Raw Values");
        auto *field = folder.window.findChild<QLineEdit *>("find_field");
        QCOMPARE(field->text(), QString("0xa001"));
        QCOMPARE(folder.count(), QString("1 of 6 tags"));
        // The rows had the raw values already: shown again, with no ExifTool run.
        QCOMPARE(folder.runs().size(), 2);
        folder.menu("Show Tag IDs");
        QCOMPARE(folder.count(), QString("No tags match"));
        field->clear();
        folder.find("6");
        QCOMPARE(folder.count(), QString("1 of 6 tags"));
    }

    // Once on, a view stays on for every file opened, however it is opened, and ExifTool is asked
    // for IDs and raw values for each.
    void a_view_stays_for_every_file_data() const
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the dialog") << "dialog";
        QTest::newRow("a drop") << "drop";
        QTest::newRow("an argument") << "argument";
        QTest::newRow("the next file") << "next";
    }
    void a_view_stays_for_every_file() const
    {
        QFETCH(QString, way);
        Folder folder;
        folder.choose("a.jpg");
        folder.menu("Show Raw Values");
        const QString b = folder.path("b.jpg");
        if (way == "dialog") {
            folder.choose("b.jpg");
        } else if (way == "drop") {
            QMimeData data;
            data.setUrls({ QUrl::fromLocalFile(b) });
            const QPoint centre = folder.window.rect().center();
            QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&folder.window, &enter);
            QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&folder.window, &drop);
            QTRY_COMPARE(folder.runs().size(), 3);
        } else if (way == "argument") {
            folder.window.open_argument(b);
        } else {
            QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier);
        }
        QCOMPARE(folder.runs(), (QStringList { "a.jpg", "a.jpg -l -H", "b.jpg -l -H" }));
        QCOMPARE(folder.headers(), (QStringList { "Tag", "Value", "Raw Value" }));
        QCOMPARE(folder.row("EXIF", "IFD0:Orientation")->text(2), QString("1"));
    }

    // Every copy in a view is the formatter's text of the rows, as kestrova-dump --ids and --raw
    // print it: the ID after the tag, the raw value on a line of its own.
    void copies_in_a_view_data() const
    {
        QTest::addColumn<TagView>("view");
        QTest::addColumn<QString>("row");
        QTest::newRow("IDs") << ids << "ExifIFD:ColorSpace [0xa001]: sRGB";
        QTest::newRow("raw values") << raw_values << "ExifIFD:ColorSpace: sRGB\nExifIFD:ColorSpace#: 1";
        QTest::newRow("both") << both << "ExifIFD:ColorSpace [0xa001]: sRGB\nExifIFD:ColorSpace#: 1";
    }
    void copies_in_a_view() const
    {
        QFETCH(TagView, view);
        QFETCH(QString, row);
        Folder folder;
        folder.choose("a.jpg");
        if (view.ids)
            folder.menu("Show Tag IDs");
        if (view.raw_values)
            folder.menu("Show Raw Values");
        const QString all = Folder::text_of(folder.path("a.jpg.lH"), view);
        folder.tree()->setFocus();
        QCOMPARE(folder.copied(QKeySequence(QStringLiteral("Ctrl+Shift+C"))), all);
        QCOMPARE(folder.copied([&] { folder.window.copy_output_to_clipboard(); }), all);
        folder.row("EXIF")->setExpanded(true);
        folder.tree()->setCurrentItem(folder.row("EXIF", "ExifIFD:ColorSpace"));
        QCOMPARE(folder.copied(QKeySequence::Copy), row);
        folder.find("colorspace");
        QCOMPARE(folder.copied([&] { folder.menu("Copy Shown Rows"); }), "--- EXIF ---\n" + row + "\n");
    }

    // Copy Value and Show Value take the value whole; Ctrl+C and Copy All keep the cut, as ever.
    void whole_values() const
    {
        Folder folder;
        folder.choose("a.jpg");
        folder.row("XMP")->setExpanded(true);
        QTreeWidgetItem *description = folder.row("XMP", "XMP-dc:Description");
        folder.tree()->setCurrentItem(description);
        const QString cut = caption.left(200) + " ... [truncated]";
        QCOMPARE(description->text(1), cut);
        QCOMPARE(folder.copied([&] { folder.menu("Copy Value", description); }), caption);
        QCOMPARE(folder.copied(QKeySequence::Copy), "XMP-dc:Description: " + cut);
        QVERIFY(folder.copied([&] { folder.window.copy_output_to_clipboard(); })
                    .contains("\nXMP-dc:Description: " + cut + "\n"));
        // On the raw value's cell, the raw value; where the tag has none, the value itself.
        folder.menu("Show Raw Values");
        folder.row("EXIF")->setExpanded(true);
        QTreeWidgetItem *orientation = folder.row("EXIF", "IFD0:Orientation");
        const QPoint raw_cell(folder.tree()->header()->sectionViewportPosition(2) + 10,
            folder.tree()->visualItemRect(orientation).center().y());
        QTest::mouseClick(folder.tree()->viewport(), Qt::LeftButton, {}, raw_cell);
        QCOMPARE(folder.tree()->currentColumn(), 2);
        QCOMPARE(folder.copied([&] { folder.menu("Copy Value", orientation); }), QString("6"));
        QTreeWidgetItem *iso = folder.row("EXIF", "ExifIFD:ISO");
        QTest::mouseClick(folder.tree()->viewport(), Qt::LeftButton, {},
            QPoint(raw_cell.x(), folder.tree()->visualItemRect(iso).center().y()));
        QCOMPARE(folder.copied([&] { folder.menu("Copy Value", iso); }), QString("100"));
    }

    void show_value_data() const
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Return") << "Return";
        QTest::newRow("Space") << "Space";
        QTest::newRow("a double-click") << "double-click";
        QTest::newRow("the menu") << "menu";
    }
    void show_value() const
    {
        QFETCH(QString, way);
        Folder folder;
        folder.choose("a.jpg");
        folder.row("XMP")->setExpanded(true);
        QTreeWidgetItem *description = folder.row("XMP", "XMP-dc:Description");
        folder.tree()->setFocus();
        folder.tree()->setCurrentItem(description);
        QString title;
        QString name;
        QString shown;
        QString copied;
        QString selected;
        on_next_box([&](ValueBox *box) {
            title = box->windowTitle();
            name = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name);
            auto *text = box->findChild<QPlainTextEdit *>("value_text");
            shown = QAccessible::queryAccessibleInterface(text)->textInterface()->text(0, caption.size());
            QCOMPARE(QApplication::focusWidget(), text);
            QVERIFY(text->isReadOnly());
            QGuiApplication::clipboard()->clear();
            box->findChild<QPushButton *>("value_copy")->click();
            copied = QGuiApplication::clipboard()->text();
            QGuiApplication::clipboard()->clear();
            QTest::keySequence(text, QKeySequence::SelectAll);
            QTest::keySequence(text, QKeySequence::Copy);
            selected = QGuiApplication::clipboard()->text();
        });
        if (way == "Enter")
            QTest::keyClick(folder.tree(), Qt::Key_Enter, Qt::KeypadModifier);
        else if (way == "Return")
            QTest::keyClick(folder.tree(), Qt::Key_Return);
        else if (way == "Space")
            QTest::keyClick(folder.tree(), Qt::Key_Space);
        else if (way == "double-click")
            double_click(folder.tree(), description);
        else
            QVERIFY(folder.menu("Show Value\u2026", description).contains("Show Value\u2026"));
        QCOMPARE(title, QString("XMP:XMP-dc:Description"));
        QCOMPARE(name, QString("XMP:XMP-dc:Description"));
        QCOMPARE(shown, caption);
        QCOMPARE(copied, caption);
        QCOMPARE(selected, caption);
        // Escape closed it.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(folder.window.findChild<ValueBox *>() == nullptr);
    }

    // On a namespace's row the keys do what they did, and no box opens.
    void the_keys_of_a_namespace_row() const
    {
        Folder folder;
        folder.choose("a.jpg");
        folder.tree()->setFocus();
        folder.tree()->setCurrentItem(folder.row("EXIF"));
        for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Space }) {
            QTest::keyClick(folder.tree(), key);
            QVERIFY(QApplication::activeModalWidget() == nullptr);
            QVERIFY(!folder.row("EXIF")->isExpanded());
            QCOMPARE(folder.tree()->currentItem(), folder.row("EXIF"));
        }
        double_click(folder.tree(), folder.row("EXIF"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(folder.row("EXIF")->isExpanded());
    }

    // A value of millions of characters on one line shows in the box at once, and what is
    // selected of it is copied exactly, across the pieces the box lays it out in.
    void the_box_of_a_huge_value_data() const
    {
        QTest::addColumn<QString>("value");
        QString list;
        for (int i = 0; list.size() < 3'000'000; ++i)
            list += QString("'observation %1', ").arg(i);
        QTest::newRow("a long list") << list;
        QTest::newRow("a long word") << QString("0123456789abcdef").repeated(10'000);
        QTest::newRow("long lines of CR LF") << (list.left(120'000) + "\r\n").repeated(4) + "\r\rend";
    }
    void the_box_of_a_huge_value() const
    {
        QFETCH(QString, value);
        ValueBox box("XMP:XMP-dc:Subject", value, nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto *text = box.findChild<QPlainTextEdit *>("value_text");
        QVERIFY2(text->blockCount() > 4, "laid out in pieces");
        for (const auto &[from, to] : { std::pair(0, 10), std::pair(9'990, 10'010), std::pair(100'000, 150'000),
                 std::pair(0, text->document()->characterCount() - 1) }) {
            QTextCursor cursor(text->document());
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            text->setTextCursor(cursor);
            QGuiApplication::clipboard()->clear();
            text->copy();
            const QString copied = QGuiApplication::clipboard()->text();
            // Each break between two paragraphs of the view is none, one or two characters.
            const int breaks
                = text->document()->findBlock(to).blockNumber() - text->document()->findBlock(from).blockNumber();
            QVERIFY2(value.contains(copied) && std::abs(copied.size() - (to - from)) <= breaks,
                qPrintable(QString::number(from)));
            if (from == 0)
                QVERIFY(value.startsWith(copied));
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), value);
    }

    // While comparing in a view, the compared tree shows both files' IDs and raw values, every copy
    // carries them, and a switch reads the other file again too.
    void comparing_in_a_view() const
    {
        Folder folder;
        folder.choose("a.jpg");
        folder.menu("Show Tag IDs");
        folder.menu("Show Raw Values");
        QTest::keyClick(folder.tree(), Qt::Key_Down, Qt::ControlModifier); // b.jpg
        folder.menu("Compare With Previous File");
        QCOMPARE(folder.headers(),
            (QStringList { "Tag", "ID", "This File", "This File (Raw)", "Other File", "Other File (Raw)" }));
        QCOMPARE(folder.cells("EXIF"),
            (QStringList { "EXIF", "  ExifIFD:ISO | 0x8827 | 200 |  | 100 | ",
                "  IFD0:Orientation | 0x0112 | Horizontal (normal) | 1 | Rotate 90 CW | 6" }));
        QFile a_file(folder.path("a.jpg.lH"));
        QFile b_file(folder.path("b.jpg.lH"));
        QVERIFY(a_file.open(QIODevice::ReadOnly) && b_file.open(QIODevice::ReadOnly));
        const std::optional<FileComparison> comparison
            = compare_files(outcome_of_reply(b_file.readAll().toStdString(), {}, ReplyForm::Detailed),
                outcome_of_reply(a_file.readAll().toStdString(), {}, ReplyForm::Detailed), both);
        QVERIFY(comparison);
        const QString text = comparison_text(shown_comparison(*comparison, false), folder.path("a.jpg"));
        QCOMPARE(folder.copied([&] { folder.window.copy_output_to_clipboard(); }), text);
        QVERIFY(text.contains("> IFD0:Orientation [0x0112]: Rotate 90 CW\n> IFD0:Orientation#: 6\n"));
        // Copy Value on the other file's raw value.
        QTreeWidgetItem *orientation = folder.row("EXIF", "IFD0:Orientation");
        folder.tree()->setCurrentItem(orientation, 5);
        QCOMPARE(folder.copied([&] { folder.menu("Copy Value", orientation); }), QString("6"));

        // Without IDs and raw values the other file is read again without them, and the
        // comparison goes on.
        folder.menu("Show Tag IDs");
        QCOMPARE(folder.runs().size(), 3);
        folder.menu("Show Raw Values");
        QCOMPARE(folder.runs().mid(3), (QStringList { "a.jpg", "b.jpg" }));
        QCOMPARE(folder.headers(), (QStringList { "Tag", "This File", "Other File" }));
        QCOMPARE(folder.cells("EXIF"),
            (QStringList {
                "EXIF", "  ExifIFD:ISO | 200 | 100", "  IFD0:Orientation | Horizontal (normal) | Rotate 90 CW" }));
    }

    // A switch through a screen reader while ExifTool works is refused: the file is read with the
    // arguments it was started with, and the view stays as it was.
    void no_switch_while_exiftool_works() const
    {
        Folder folder("while [ ! -e \"$here/go\" ]; do sleep 0.02; done\n");
        QAction *ids_action = nullptr;
        for (QAction *action : folder.window.findChildren<QAction *>())
            if (action->text() == "Show Tag IDs")
                ids_action = action;
        QVERIFY(ids_action != nullptr);
        QTimer::singleShot(50, [&] {
            ids_action->trigger();
            QFile go(QDir(folder.exiftool.dir()).filePath("go"));
            QVERIFY(go.open(QIODevice::WriteOnly));
        });
        folder.choose("a.jpg");
        QCOMPARE(folder.runs(), QStringList { "a.jpg" });
        QVERIFY(!ids_action->isChecked());
        QCOMPARE(folder.headers(), (QStringList { "Tag", "Value" }));
    }
};

QTEST_MAIN(TestTagViews)
#include "test_tag_views.moc"
