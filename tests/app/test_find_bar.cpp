// The find bar with real key events: opening it from every widget, filtering as one types, its
// count, its keys, the groups and the current row kept, the filter kept for a new file, and
// copying the shown rows.
#include "active_window.h"
#include "app/exif_viewer_app.h"
#include "app/find_bar.h"
#include "metadata/file_comparison.h"
#include "metadata/outcome.h"
#include "pick_in_menu.h"
#include "stand_in_exiftool_posix.h"
#include "window_parts.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace kestrova;

namespace {

const char *photo_reply = R"([{"SourceFile":"/p/a.jpg","File:FileType":"JPEG","File:System:FileName":"a.jpg",
    "EXIF:ExifIFD:ISO":100,"EXIF:IFD0:Make":"Kestrova Optics","EXIF:GPS:GPSLatitude":"52 deg",
    "MakerNotes:Canon:ISOSpeed":"Auto","MakerNotes:Canon:Lens":"ISO 100 macro"}])";

ExtractionOutcome outcome(const char *reply) { return outcome_of_reply(reply); }

// A group of `count` tags, "Tag0" to "Tag<count - 1>", each with the value "v<i>".
QByteArray long_reply(int count)
{
    QByteArray reply = R"([{"File:FileType":"JPEG")";
    for (int i = 0; i < count; ++i)
        reply += QStringLiteral(R"(,"XMP:Tag%1":"v%1")").arg(i).toUtf8();
    return reply + "}]";
}

// What the tree shows: each shown top-level row, "+" before an expanded one, and under an
// expanded one its shown tags as "  tag = value".
QStringList visible_rows(const QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->isHidden())
            continue;
        lines << (item->isExpanded() ? "+" : "") + item->text(0);
        for (int j = 0; item->isExpanded() && j < item->childCount(); ++j)
            if (!item->child(j)->isHidden())
                lines << "  " + item->child(j)->text(0) + " = " + item->child(j)->text(1);
    }
    return lines;
}

QStringList open_groups(const QTreeWidget *tree) { return visible_rows(tree).filter(QRegularExpression("^\\+")); }

// Calls `seen` whenever `watched` receives an event of `type`, while it lives.
class EventLog : public QObject {
public:
    EventLog(QObject *watched, QEvent::Type type, std::function<void()> seen)
        : type_(type)
        , seen_(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type_)
            seen_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

// The window, shown and active (keys reach only an active window).
struct Window {
    explicit Window(const char *reply = photo_reply)
    {
        show_active(window);
        window.show_rows(outcome(reply));
    }

    [[nodiscard]] QWidget *widget(const char *name) const { return window.findChild<QWidget *>(name); }
    [[nodiscard]] QLineEdit *field() const { return window.findChild<QLineEdit *>("find_field"); }
    [[nodiscard]] QWidget *bar() const { return widget("find_bar"); }
    [[nodiscard]] QString count() const { return window.findChild<QLabel *>("find_count")->text(); }
    [[nodiscard]] QTreeWidget *tree() const { return result_tree(window); }
    void find(const QString &text) const
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keySequence(focus != nullptr ? focus : tree(), QKeySequence::Find);
        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Backspace);
        QTest::keyClicks(field(), text);
        QVERIFY(QTest::qWaitFor([this] { return !static_cast<FindBar *>(bar())->is_filtering(); }));
    }
    // The texts of the tree's menu, opened below its rows, after `choose` was triggered there.
    QStringList menu(const QString &choose = {}) const
    {
        return pick_in_menu(*tree(), QPoint(10, tree()->viewport()->height() - 5), choose);
    }

    ExifViewerApp window;
};

} // namespace

class TestFindBar : public QObject {
    Q_OBJECT

private slots:
    void opened_from_every_widget_data() const
    {
        QTest::addColumn<QString>("focus");
        for (const QString &name : focusable_parts)
            QTest::newRow(qPrintable(name)) << name;
        QTest::newRow("the menu") << "";
    }
    void opened_from_every_widget() const
    {
        QFETCH(QString, focus);
        Window shown;
        const QRect tree_before = shown.tree()->geometry();
        QVERIFY(shown.bar()->isHidden());
        if (focus.isEmpty()) {
            QVERIFY(shown.menu("Find…").contains("Find…"));
        } else {
            shown.widget(qPrintable(focus))->setFocus();
            QTest::keySequence(QApplication::focusWidget(), QKeySequence::Find);
        }
        QVERIFY(shown.bar()->isVisible());
        // (After a menu the offscreen platform leaves no window active, so the window's own.)
        QCOMPARE(shown.window.focusWidget(), shown.field());
        // Directly above the tree, which gives up the height; the window keeps its size.
        QCOMPARE(shown.window.size(), QSize(800, 700));
        QCOMPARE(shown.bar()->geometry().top(), tree_before.top());
        QCOMPARE(
            shown.tree()->geometry().top(), shown.bar()->geometry().bottom() + 1 + shown.window.layout()->spacing());
        QCOMPARE(shown.tree()->geometry().bottom(), tree_before.bottom());
        QCOMPARE(QAccessible::queryAccessibleInterface(shown.field())->text(QAccessible::Name), QString("Find tags"));
        const QList<QToolButton *> clear = shown.field()->findChildren<QToolButton *>();
        QCOMPARE(clear.size(), 1);
        QCOMPARE(
            QAccessible::queryAccessibleInterface(clear.front())->text(QAccessible::Name), QString("Clear find text"));
    }

    void filters_as_one_types_data() const
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("count");
        QTest::newRow("a namespace") << "exif"
                                     << QStringList { "+EXIF", "  ExifIFD:ISO = 100", "  GPS:GPSLatitude = 52 deg",
                                            "  IFD0:Make = Kestrova Optics" }
                                     << "3 of 8 tags";
        QTest::newRow("two words") << "iso 100"
                                   << QStringList { "+EXIF", "  ExifIFD:ISO = 100", "+MakerNotes",
                                          "  Canon:Lens = ISO 100 macro" }
                                   << "2 of 8 tags";
        QTest::newRow("none") << "kestrel" << QStringList {} << "No tags match";
        QTest::newRow("white space only") << "  " << QStringList { "File", "EXIF", "General", "MakerNotes" } << "";
    }
    void filters_as_one_types() const
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(QString, count);
        Window shown;
        shown.find(text);
        QCOMPARE(visible_rows(shown.tree()), rows);
        QCOMPARE(shown.count(), count);
        // The count is a notification, which a screen reader reads as it comes on the screen.
        QWidget *label = shown.widget("find_count");
        QCOMPARE(label->isVisible(), !count.isEmpty());
        QAccessibleInterface *announced = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(announced->role(), QAccessible::Notification);
        QCOMPARE(announced->text(QAccessible::Name), count);
    }

    // Escape, in the field or in the tree, clears the text, then closes the bar; closing clears
    // the filter, by key or button.
    void escape_clears_then_closes_data() const
    {
        QTest::addColumn<QString>("in");
        QTest::newRow("in the field") << "find_field";
        QTest::newRow("in the tree") << "result_tree";
    }
    void escape_clears_then_closes() const
    {
        QFETCH(QString, in);
        Window shown;
        shown.find("iso");
        QWidget *focus = shown.widget(qPrintable(in));
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Escape);
        QCOMPARE(shown.field()->text(), QString());
        QVERIFY(shown.bar()->isVisible());
        QCOMPARE(QApplication::focusWidget(), focus);
        QCOMPARE(visible_rows(shown.tree()), (QStringList { "File", "EXIF", "General", "MakerNotes" }));
        QCOMPARE(shown.count(), QString());
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(shown.bar()->isHidden());
        QCOMPARE(QApplication::focusWidget(), shown.tree());
        // Closed, the bar leaves Escape in the tree alone.
        QTest::keyClick(shown.tree(), Qt::Key_Escape);
        QVERIFY(shown.bar()->isHidden());

        shown.find("iso");
        QTest::mouseClick(shown.widget("find_close"), Qt::LeftButton);
        QVERIFY(shown.bar()->isHidden());
        QCOMPARE(shown.field()->text(), QString());
        QCOMPARE(visible_rows(shown.tree()).size(), 4);
        QCOMPARE(QApplication::focusWidget(), shown.tree());
    }

    void down_and_enter_go_to_the_first_shown_tag_data() const
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers();
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
    void down_and_enter_go_to_the_first_shown_tag() const
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Window shown;
        shown.find("lens");
        QTest::keyClick(shown.field(), Qt::Key(key), modifiers);
        QCOMPARE(QApplication::focusWidget(), shown.tree());
        QCOMPARE(shown.tree()->currentItem()->text(0), QString("Canon:Lens"));
        QVERIFY(shown.tree()->currentItem()->isSelected());
        // Ctrl+C copies that row, as ever.
        QTest::keySequence(shown.tree(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("Canon:Lens: ISO 100 macro"));
    }

    // While filtering every shown group is open; cleared, the groups return to what the user had
    // open, and the current row's group stays open.
    void the_users_groups_return() const
    {
        Window shown;
        shown.tree()->topLevelItem(0)->setExpanded(true); // File
        shown.find("iso");
        QCOMPARE(open_groups(shown.tree()), (QStringList { "+EXIF", "+MakerNotes" }));
        QTest::keyClick(shown.field(), Qt::Key_Escape);
        QCOMPARE(open_groups(shown.tree()), QStringList { "+File" });

        shown.find("lens");
        QTest::keyClick(shown.field(), Qt::Key_Down);
        QTest::keySequence(shown.tree(), QKeySequence::Find);
        QTest::keyClick(shown.field(), Qt::Key_Escape);
        QCOMPARE(open_groups(shown.tree()), (QStringList { "+File", "+MakerNotes" }));
        QCOMPARE(shown.tree()->currentItem()->text(0), QString("Canon:Lens"));
    }

    // The field paints a letter before the filter runs, and the keys that come before it has run
    // make one filter of the latest text; Enter goes to its first tag however quickly it follows.
    void typing_stays_ahead_of_the_filter() const
    {
        Window shown(long_reply(300).constData());
        QStringList seen;
        EventLog log(shown.field(), QEvent::Paint, [&] { seen << "painted " + shown.field()->text(); });
        EventLog counts(shown.widget("find_count"), QEvent::Show, [&] { seen << "filtered: " + shown.count(); });
        shown.find("");
        seen.clear();
        QTest::keyClick(shown.field(), Qt::Key_V);
        QVERIFY(QTest::qWaitFor([&] { return !seen.filter("filtered").isEmpty(); }));
        QCOMPARE(seen.first(), QString("painted v"));
        QCOMPARE(seen.filter("filtered"), QStringList { "filtered: 300 of 301 tags" });

        seen.clear();
        QTest::keyClicks(shown.field(), "25");
        QTest::keyClick(shown.field(), Qt::Key_Return);
        QCOMPARE(shown.tree()->currentItem()->text(0), QString("Tag25"));
        QCOMPARE(seen.filter("filtered"), QStringList { "filtered: 11 of 301 tags" });
    }

    // A large tree's rows are worked out in pieces, groups cut between them: the tree shows what
    // the rule shows of the whole, of a file's rows and of a comparison's.
    void the_pieces_show_what_the_whole_shows_data() const
    {
        QTest::addColumn<bool>("compared");
        QTest::newRow("a file's rows") << false;
        QTest::newRow("a comparison's rows") << true;
    }
    void the_pieces_show_what_the_whole_shows() const
    {
        QFETCH(bool, compared);
        const auto reply = [](int seed) {
            QByteArray text = R"([{"File:FileType":"JPEG")";
            for (int i = 0; i < 5000; ++i)
                text += QStringLiteral(R"(,"%1:Tag%2":"v%3")")
                            .arg(i < 2300      ? "MakerNotes"
                                    : i < 2400 ? "EXIF"
                                               : "XMP")
                            .arg(i)
                            .arg(i % 7 == 0 ? i * seed : i)
                            .toUtf8();
            text += "}]";
            return outcome_of_reply(std::string_view(text.constData(), std::size_t(text.size())));
        };
        const ExtractionOutcome file = reply(1);
        const FileComparison comparison = *compare_files(file, reply(2));
        QTreeWidget tree;
        FindBar bar(&tree, [&]() -> FindBar::Rows {
            if (compared)
                return &comparison;
            return &file.rows;
        });
        if (compared) {
            tree.addTopLevelItems(compared_items(comparison));
        } else {
            for (const TopLevelRow &row : file.rows)
                tree.addTopLevelItem(top_level_item(row));
        }
        tree.show();
        bar.open();
        auto *field = bar.findChild<QLineEdit *>("find_field");
        for (const QString text : { "tag1", "v14", "tag49 v4" }) {
            field->clear();
            QTest::keyClicks(field, text);
            QVERIFY(QTest::qWaitFor([&] { return !bar.is_filtering(); }));
            const TagFilter filter(text);
            const ShownRows whole = compared ? shown_rows(comparison, filter) : shown_rows(file.rows, filter);
            QCOMPARE(bar.findChild<QLabel *>("find_count")->text(),
                QString("%1 of %2 tags")
                    .arg(QLocale(QLocale::English).toString(qulonglong(whole.shown_tags)),
                        QLocale(QLocale::English).toString(qulonglong(whole.all_tags))));
            for (int r = 0; r < tree.topLevelItemCount(); ++r) {
                const QTreeWidgetItem *group = tree.topLevelItem(r);
                QCOMPARE(!group->isHidden(), bool(whole.rows[std::size_t(r)]));
                for (int t = 0; t < group->childCount(); ++t)
                    QVERIFY(!whole.rows[std::size_t(r)]
                        || !group->child(t)->isHidden() == whole.tags[std::size_t(r)][std::size_t(t)]);
            }
        }
    }

    void the_current_row_stays_current_and_in_view() const
    {
        Window shown(long_reply(300).constData());
        QTreeWidget *tree = shown.tree();
        QTreeWidgetItem *row = tree->findItems("Tag250", Qt::MatchExactly | Qt::MatchRecursive).front();
        const auto in_view = [&] { return tree->viewport()->rect().contains(tree->visualItemRect(row)); };
        shown.find("tag25");
        QCOMPARE(shown.count(), QString("11 of 301 tags"));
        tree->setCurrentItem(row);
        for (const char *text : { "tag2", "v25", "" }) {
            shown.find(text);
            QCOMPARE(tree->currentItem(), row);
            QVERIFY2(in_view(), text);
        }
        // Away from it and back: still current, and in view again.
        tree->scrollToTop();
        QVERIFY(!in_view());
        shown.find("250");
        QCOMPARE(tree->currentItem(), row);
        QVERIFY(in_view());
    }

    // When the text hides the current row, a group's heading or a tag, the view shows the first
    // rows shown, not the rows about where the current one stood.
    void a_hidden_current_row_shows_the_first_rows_data() const
    {
        QTest::addColumn<QString>("tag"); // the current row's, empty for the heading
        QTest::newRow("a group's heading") << "";
        QTest::newRow("a tag") << "Other5";
    }
    void a_hidden_current_row_shows_the_first_rows() const
    {
        QFETCH(QString, tag);
        QByteArray reply = R"([{"File:FileType":"JPEG")";
        for (int i = 0; i < 300; ++i)
            reply += QStringLiteral(R"(,"MakerNotes:Tag%1":"v%1")").arg(i).toUtf8();
        for (int i = 0; i < 10; ++i)
            reply += QStringLiteral(R"(,"XMP:Other%1":"w%1")").arg(i).toUtf8();
        Window shown(reply + "}]");
        QTreeWidget *tree = shown.tree();
        tree->expandAll();
        QTreeWidgetItem *xmp = tree->findItems("XMP", Qt::MatchExactly).front();
        QTreeWidgetItem *current = tag.isEmpty() ? xmp : xmp->child(5);
        tree->setCurrentItem(current);
        tree->scrollToItem(current);
        shown.find("tag1");
        QCOMPARE(shown.count(), QString("111 of 311 tags"));
        QCOMPARE(tree->currentItem(), current);
        const QTreeWidgetItem *first = tree->findItems("MakerNotes", Qt::MatchExactly).front();
        QCOMPARE(tree->visualItemRect(first).top(), 0);
    }

    // A new file's rows are filtered at once; a status row always shows.
    void the_filter_stays_for_a_new_file() const
    {
        StandInExifTool exiftool;
        exiftool.set_reply(R"([{"EXIF:ExifIFD:ISO":400,"EXIF:IFD0:Model":"KV-1","Composite:ISO":400}])");
        Window shown;
        shown.window.set_file_chooser([](auto...) { return QString("/p/b.jpg"); });
        shown.find("iso");
        QTest::keySequence(shown.field(), QKeySequence::Open);
        QCOMPARE(
            visible_rows(shown.tree()), (QStringList { "+Composite", "  ISO = 400", "+EXIF", "  ExifIFD:ISO = 400" }));
        QCOMPARE(shown.count(), QString("2 of 4 tags")); // and the SourceFile
        QCOMPARE(shown.field()->text(), QString("iso"));

        exiftool.set_reply("[]");
        QTest::keySequence(shown.field(), QKeySequence::Open);
        QCOMPARE(visible_rows(shown.tree()), QStringList { "No metadata found." });
        QCOMPARE(shown.count(), QString("No tags match"));
        exiftool.set_reply(R"([{"ExifTool:Error":"File is empty"}])");
        QTest::keySequence(shown.field(), QKeySequence::Open);
        QCOMPARE(visible_rows(shown.tree()), QStringList { "Failed to extract metadata: File is empty" });
    }

    // A step to the next file keeps the filter, the groups it shows open and the current row; the
    // user's own groups return when it goes.
    void the_filter_across_a_step_data() const
    {
        QTest::addColumn<bool>("at_once");
        QTest::newRow("once the rows are filtered") << false;
        QTest::newRow("as soon as typed") << true;
    }
    void the_filter_across_a_step() const
    {
        QFETCH(bool, at_once);
        QTemporaryDir folder;
        // Each file's reply, naming the file.
        const auto add = [&](const char *name, const QByteArray &tags) {
            QFile file(folder.filePath(name));
            const QByteArray reply = "[{\"SourceFile\":\"" + QFile::encodeName(file.fileName()) + "\"," + tags + "}]";
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(reply) == reply.size());
        };
        add("a.jpg", R"("File:FileType":"JPEG","EXIF:ExifIFD:ISO":100,"MakerNotes:Canon:Lens":"EF")");
        add("b.jpg", R"("File:FileType":"JPEG","EXIF:ExifIFD:ISO":200,"MakerNotes:Canon:ISOSpeed":"Auto")");
        StandInExifTool exiftool(R"(for argument; do file="$argument"; done; cat "$file")");
        Window shown("[]");
        shown.window.open_argument(folder.filePath("a.jpg"));
        shown.tree()->topLevelItem(0)->setExpanded(true); // File
        if (at_once) {
            // The step comes before the filter has run: the new file's rows show the text.
            shown.tree()->setCurrentItem(shown.tree()->topLevelItem(1)->child(0)); // ExifIFD:ISO
            QTest::keySequence(shown.tree(), QKeySequence::Find);
            QTest::keyClicks(shown.field(), "iso");
            QVERIFY(static_cast<FindBar *>(shown.bar())->is_filtering());
        } else {
            shown.find("iso");
            QCOMPARE(open_groups(shown.tree()), QStringList { "+EXIF" });
            shown.tree()->setCurrentItem(shown.tree()->topLevelItem(1)->child(0)); // ExifIFD:ISO
        }
        QTest::keyClick(shown.field(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(visible_rows(shown.tree()),
            (QStringList { "+EXIF", "  ExifIFD:ISO = 200", "+MakerNotes", "  Canon:ISOSpeed = Auto" }));
        QCOMPARE(shown.tree()->currentItem()->text(1), QString("200"));
        QTest::keyClick(shown.field(), Qt::Key_Escape);
        QCOMPARE(open_groups(shown.tree()), (QStringList { "+File", "+EXIF" }));
    }

    // "Copy Shown Rows" only while filtering, in the whole text's form; the rest copy everything.
    void copying_the_shown_rows() const
    {
        Window shown;
        const QString whole = "--- File ---\nFileType: JPEG\nSystem:FileName: a.jpg\n\n--- EXIF ---\n"
                              "ExifIFD:ISO: 100\nGPS:GPSLatitude: 52 deg\nIFD0:Make: Kestrova Optics\n\n"
                              "--- General ---\nSourceFile: /p/a.jpg\n\n--- MakerNotes ---\nCanon:ISOSpeed: Auto\n"
                              "Canon:Lens: ISO 100 macro\n";
        QVERIFY(!shown.menu().contains("Copy Shown Rows"));
        shown.find("iso 100");
        QCOMPARE(shown.menu("Copy Shown Rows"),
            (QStringList { "Copy All", "Copy Shown Rows", "Find…", "Show Raw Values", "Show Tag IDs", "Next File",
                "Previous File" }));
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QString("--- EXIF ---\nExifIFD:ISO: 100\n\n--- MakerNotes ---\nCanon:Lens: ISO 100 macro\n"));
        shown.menu("Copy All");
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(shown.widget("copy_button"), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);
    }
};

QTEST_MAIN(TestFindBar)
#include "test_find_bar.moc"
