// Long values in the result tree: what a cell paints and measures is bounded, the clipboard and
// the tooltip still have the text.
#include "app/exif_viewer_app.h"
#include "app/result_tree.h"
#include "app/shown_text.h"
#include "window_parts.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

using namespace kestrova;

namespace {

// Notes the longest text, and the most lines, that the tree hands the style to paint or measure.
class RecordingStyle : public QProxyStyle {
public:
    // Both overrides note the text first and then let QProxyStyle do the real work, so the tree is
    // laid out and painted as usual.
    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        // Only the item view element is noted, because its option is the QStyleOptionViewItem that
        // note() casts to.
        if (element == CE_ItemViewItem)
            note(option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QSize sizeFromContents(
        ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const override
    {
        if (type == CT_ItemViewItem)
            note(option);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    // The two maxima are mutable because Qt declares the overridden functions const.
    mutable qsizetype longest = 0;
    mutable qsizetype most_lines = 0;

private:
    void note(const QStyleOption *option) const
    {
        // The cast is unchecked, so a caller must first have tested for CE_ItemViewItem or
        // CT_ItemViewItem.
        const QString &text = static_cast<const QStyleOptionViewItem *>(option)->text;
        longest = std::max(longest, text.size());
        // A cell's lines are parted by U+2028 here, not by "\n", so four separators mean five
        // lines and a text without one counts as a single line.
        most_lines = std::max(most_lines, text.count(QChar::LineSeparator) + 1);
    }
};

// Repeating the eight-character word once more than the division gives makes the text long enough
// to cut: for 300, 300 / 8 + 1 = 38 words are 304 characters, cut to 300.
QString line_of(qsizetype length) { return QString("kestrel ").repeated(length / 8 + 1).left(length); }

// The tooltip the tree shows over the Value cell of `item`, or an empty text for none.
QString tooltip_over(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QToolTip::hideText();
    // Adding the first column's width to the row's centre moves the point to the right of the Tag
    // column.
    const QPoint centre = tree->visualItemRect(item).center() + QPoint(tree->columnWidth(0), 0);
    QHelpEvent help(QEvent::ToolTip, centre, tree->viewport()->mapToGlobal(centre));
    // The event goes to the viewport, where item views receive tooltip requests. sendEvent returns
    // once it is handled, so no hover delay has to be waited for.
    QApplication::sendEvent(tree->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The text goes in as it is, so a caller expecting markup characters must pass them already
// escaped. The pre-wrap style keeps newlines and runs of blanks that rich text would otherwise
// fold.
QString tooltip_of(const QString &text) { return "<p style='white-space:pre-wrap'>" + text + "</p>"; }

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds, and
// QFETCH reads the row's columns by name and type.
class TestCellText : public QObject {
    Q_OBJECT

private slots:
    void bounded_text_data() const
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QChar ellipsis(0x2026);
        const QString full = line_of(cell_character_limit);
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("at the limit") << full << full;
        QTest::newRow("one character over") << full + "x" << full + ellipsis;
        QTest::newRow("megabytes") << line_of(3'000'000) << full + ellipsis;
        QTest::newRow("lines at the limit") << "1\n2\n3\n4\n5"
                                            << "1\n2\n3\n4\n5";
        QTest::newRow("a line over") << "1\n2\n3\n4\n5\n6"
                                     << "1\n2\n3\n4\n5" + QString(ellipsis);
        // The final newline begins a sixth line, and although that line is empty the text counts
        // as cut and gets the ellipsis.
        QTest::newRow("an empty line over") << "1\n2\n3\n4\n5\n"
                                            << "1\n2\n3\n4\n5" + QString(ellipsis);
        QTest::newRow("a thousand lines")
            << QString("line\n").repeated(1000) << QString("line\n").repeated(4) + "line" + ellipsis;
        // Cut before a character that takes two UTF-16 units, not between them.
        QTest::newRow("no half character") << line_of(cell_character_limit - 1) + QString::fromUcs4(U"\U0001F985")
                                           << line_of(cell_character_limit - 1) + ellipsis;
    }
    void bounded_text() const
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // The namespace is needed because inside the class the plain name means the slot, which
        // hides the function under test.
        QCOMPARE(kestrova::bounded_text(text, cell_character_limit, cell_line_limit), shown);
    }

    void huge_values_painted_and_measured_bounded_and_copied_whole() const
    {
        // One value is a single line of two million characters and the other has a thousand short
        // lines, so each puts a different limit to the test.
        const QString long_line = "['" + line_of(2'000'000) + "']";
        const QString many_lines = QString("observation\n").repeated(1000);
        ExifViewerApp window;
        window.show_rows(
            grouped_outcome({ { "XMP", { { "XMP-dc:Subject", long_line }, { "XMP-dc:Description", many_lines } } } }));
        RecordingStyle style;
        // setStyle does not take ownership, so the local style must stay alive for as long as the
        // tree uses it.
        result_tree(window)->setStyle(&style);
        result_tree(window)->expandAll();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // repaint() paints at once, and resizing the column asks for its cells' sizes, so both
        // overrides have had their chance to record before the maxima are read.
        result_tree(window)->viewport()->repaint();
        result_tree(window)->resizeColumnToContents(1);

        // The one extra character is the ellipsis that follows a text cut at the limit.
        QVERIFY2(style.longest <= cell_character_limit + 1, qPrintable(QString::number(style.longest)));
        QVERIFY2(style.most_lines <= cell_line_limit, qPrintable(QString::number(style.most_lines)));
        QVERIFY(result_tree(window)->visualItemRect(result_tree(window)->topLevelItem(0)->child(0)).height()
            < result_tree(window)->viewport()->height());

        window.copy_output_to_clipboard();
        // The last value ends in a newline of its own and the copy adds another, so the expected
        // text ends in two.
        QCOMPARE(QGuiApplication::clipboard()->text(),
            "--- XMP ---\nXMP-dc:Subject: " + long_line + "\nXMP-dc:Description: " + many_lines + "\n");
        // The tree goes back to the application's style before the local one is destroyed, which
        // happens before the window's own destruction.
        result_tree(window)->setStyle(nullptr);
    }

    void tooltip_for_a_value_not_shown_whole_data() const
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("whole"); // the value uncut, where its cell shows it cut
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("fits the cell") << "52 deg N" << QString() << QString();
        const QString wide = line_of(300);
        QTest::newRow("wider than the cell") << wide << QString() << tooltip_of(wide);
        QTest::newRow("more lines than a cell shows")
            << "1\n2\n3\n4\n5\n6" << QString() << tooltip_of("1\n2\n3\n4\n5\n6");
        QTest::newRow("markup shown as text")
            << "<b>bold</b> & " + wide << QString() << tooltip_of("&lt;b&gt;bold&lt;/b&gt; &amp; " + wide);
        const QString end = QStringLiteral("\u2026\n%1 more characters: Copy Value copies them all");
        // The tooltip keeps 5,000 characters, so 3,000,000 - 5,000 = 2,995,000 are left.
        QTest::newRow("megabytes: the first characters, and how many more")
            << line_of(3'000'000) << QString() << tooltip_of(line_of(5000) + end.arg("2,995,000"));
        // Forty lines without the last newline are 39 * 5 + 4 = 199 characters, and of the 5,000
        // in all 4,801 are left, that newline among them.
        QTest::newRow("a thousand lines: the first 40") << QString("line\n").repeated(
            1000) << QString() << tooltip_of(QString("line\n").repeated(39) + "line" + end.arg("4,801"));
        // This character takes two UTF-16 units, so the ten after the first 5,000 are 20 units but
        // must be counted as 10.
        const QString kestrel = QString::fromUcs4(U"\U0001F985");
        QTest::newRow("characters left, not UTF-16 units")
            << line_of(5000) + kestrel.repeated(10) << QString() << tooltip_of(line_of(5000) + end.arg("10"));
        // A tooltip breaks its lines at blanks alone: a zero-width space lets a long word wrap.
        QTest::newRow("a long word wrapped") << QString("0123456789").repeated(9) << QString()
                                             << tooltip_of(QString("0123456789\u200b").repeated(8) + "0123456789");
        // The value has the form value_text gives a long string, its first 200 characters and the
        // marker. The tooltip must come from the uncut text passed beside it, and so shows all 419
        // characters and no marker.
        const QString caption = line_of(419);
        QTest::newRow("cut in its cell: whole")
            << caption.left(200) + " ... [truncated]" << caption << tooltip_of(caption);
    }
    void tooltip_for_a_value_not_shown_whole() const
    {
        QFETCH(QString, value);
        QFETCH(QString, whole);
        QFETCH(QString, tooltip);
        ExifViewerApp window;
        // A null `whole` stands for a value that was not cut beforehand, so the tooltip is then
        // made from the value itself.
        window.show_rows(grouped_outcome({ { "XMP", { tag_row("Description", value, { whole, {}, {}, {} }) } } }));
        // The tag is a child row, which has no place on screen to point at until its group is
        // open.
        result_tree(window)->expandAll();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A null and an empty QString compare equal, so the row that expects no tooltip matches
        // the empty text tooltip_over returns.
        QCOMPARE(tooltip_over(result_tree(window), result_tree(window)->topLevelItem(0)->child(0)), tooltip);
    }

    // A bidirectional formatting character is shown as its code in the label and in a cell alike,
    // so that it cannot reorder what follows it; other characters stay as they are.
    void bidi_controls_shown_data() const
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        for (const char16_t code :
            { 0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069 }) {
            // Codes are padded to four digits in capitals: 0x061C becomes "61c", then "61C", then
            // "061C".
            const QString hex = QString::number(code, 16).toUpper().rightJustified(4, u'0');
            QTest::newRow(qPrintable("U+" + hex)) << "a" + QString(QChar(code)) + "b"
                                                  << "a\u27E8U+" + hex + "\u27E9b";
        }
        // Painted raw, the override would turn the end round and the name would read
        // "holidayexe.jpg", though it ends in ".exe".
        QTest::newRow("a name reversed") << QString("holiday\u202Egpj.exe")
                                         << QString("holiday\u27E8U+202E\u27E9gpj.exe");
        // Several of these stand right beside a listed code, such as U+061B before U+061C, U+202F
        // after U+202E and U+2065 before U+2066, so a range one too wide would fail here.
        QTest::newRow("right-to-left letters, joiners and spaces") << QString(
            "\u05D0\u0628\u200D\u200B\u202F\u2065\u061B") << QString("\u05D0\u0628\u200D\u200B\u202F\u2065\u061B");
    }
    void bidi_controls_shown() const
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(one_line_text(text), shown);
        QCOMPARE(CellTextDelegate().displayText(text, QLocale()), shown);
    }

    // What the cell shows aside, its tooltip, what a screen reader reads and the copy keep the
    // text as it is.
    void bidi_controls_kept_exact_off_the_cell() const
    {
        // The 300 characters added make the value wider than its cell, since one that fits gets no
        // tooltip.
        const QString value = "holiday\u202Egpj.exe " + line_of(300);
        ExifViewerApp window;
        window.show_rows(grouped_outcome({ { "XMP", { { "Title\u2067", value } } } }));
        QTreeWidget *tree = result_tree(window);
        tree->expandAll();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(tooltip_over(tree, tree->topLevelItem(0)->child(0)), tooltip_of(value));
        QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(tree)->tableInterface();
        // The table counts open rows from the top: row 0 is the group "XMP" and row 1 its first
        // tag, with the name in column 0 and the value in column 1.
        QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Name), QString("Title\u2067"));
        QCOMPARE(table->cellAt(1, 1)->text(QAccessible::Name), value);
        window.copy_output_to_clipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("--- XMP ---\nTitle\u2067: ") + value + "\n");
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestCellText)
#include "test_cell_text.moc"
