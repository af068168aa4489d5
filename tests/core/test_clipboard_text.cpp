/*
 * Checks the plain text that rows of metadata become when they are copied. The data functions give
 * rows and the exact text expected, and the test function of the same name compares it with what
 * clipboard_text makes of all the rows or row_text of one. The two are also held against each
 * other: rows copied one by one must add up to the whole copy, so a change of layout in one has to
 * be made in the other.
 */
#include "metadata/clipboard_text.h"

#include <QTest>

using namespace kestrova;

// QTest::addColumn and QFETCH carry these types as metatypes, so they are declared before the
// class that uses them, outside any namespace and by their qualified names.
Q_DECLARE_METATYPE(kestrova::TreeRows)
Q_DECLARE_METATYPE(kestrova::ExtractionOutcome)
Q_DECLARE_METATYPE(kestrova::RowPlace)
Q_DECLARE_METATYPE(kestrova::TagView)

class TestClipboardText : public QObject {
    Q_OBJECT

private slots:
    // A block is a heading line and a line for each tag, each ended by a line feed, with one empty
    // line between blocks and none after the last. Two blocks therefore join as "FileSize: 12
    // kB\n" + "\n" + "--- GPS ---\n".
    void text_data() const
    {
        QTest::addColumn<TreeRows>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no rows: empty text") << TreeRows {} << "";
        QTest::newRow("File and GPS") << TreeRows {
            { "File", { { "FileName", "a.jpg" }, { "FileSize", "12 kB" } } }, { "GPS", { { "GPSLatitude", "52 deg" } } }
        } << "--- File ---\nFileName: a.jpg\nFileSize: 12 kB\n\n--- GPS ---\nGPSLatitude: 52 deg\n";
        QTest::newRow("no metadata row") << TreeRows { { "No metadata found.", {} } } << "--- No metadata found. ---\n";
        QTest::newRow("error row") << TreeRows { { "Failed to extract metadata: x", {} } }
                                   << "--- Failed to extract metadata: x ---\n";
        // The value's own "\r\n" stays and the tag line's "\n" follows it, so the text ends in
        // "\r\n\n".
        QTest::newRow("line feeds in a value copied unchanged")
            << TreeRows { { "XMP", { { "Description", "one\ntwo\r\n" } } } }
            << "--- XMP ---\nDescription: one\ntwo\r\n\n";
        QTest::newRow("error row, then what was read")
            << TreeRows { { "Failed to extract metadata: x", {} }, { "GIF", { { "GIFVersion", "89a" } } } }
            << "--- Failed to extract metadata: x ---\n\n--- GIF ---\nGIFVersion: 89a\n";
        // A row without children is a block of its heading alone, and the empty line still
        // separates it from the next: "--- A ---\n" + "\n" + "--- B ---\n".
        QTest::newRow("top-level row without children between others")
            << TreeRows { { "A", {} }, { "B", { { "t", "v" } } } } << "--- A ---\n\n--- B ---\nt: v\n";
        // Empty texts drop nothing: the heading keeps both its spaces, and the tag line keeps its
        // colon and space.
        QTest::newRow("empty texts") << TreeRows { { "", { { "", "" } } } } << "---  ---\n: \n";
    }
    void text() const
    {
        QFETCH(TreeRows, rows);
        QFETCH(QString, expected);
        QCOMPARE(clipboard_text(rows), expected);
    }

    // Neither helper ends its text with a line feed; whoever joins the lines adds it, as views
    // does below.
    void lines() const
    {
        QCOMPARE(heading_line(u"GPS"), QString("--- GPS ---"));
        QCOMPARE(tag_lines(TagRow { "GPSLatitude", "52 deg" }), QString("GPSLatitude: 52 deg"));
    }

    // The text in each view: IDs after the tags, raw values on lines of their own, values whole;
    // all off, the plain text. Status rows and tags without an ID or a raw value stay as they are.
    void views_data() const
    {
        // The form a shown value has once it is cut: 200 characters and the marker.
        const QString cut = QString(200, 'k') + " ... [truncated]";
        // The four texts given to tag_row are, in order, the whole value, the ID, the raw value
        // and the whole raw value. An empty one means that the tag has none, so nothing is added
        // for it in any view.
        const TagRow colour_space = tag_row("ExifIFD:ColorSpace", "sRGB", { {}, "0xa001", "1", {} });
        const TagRow make = tag_row("IFD0:Make", "Kestrova", { {}, "0x010f", {}, {} });
        const TagRow caption
            = tag_row("XMP-dc:Description", cut, { QString(419, 'k'), "description", "two\nlines", {} });
        // Here the raw value is the long one: cut in the raw view, all 300 characters once whole
        // values are on as well.
        const TagRow position
            = tag_row("GPSPosition", "43 deg 47' 8.14\" N", { {}, "GPSPosition", cut, QString(300, 'k') });
        const TreeRows rows { { "Failed to extract metadata: File format error", {} },
            { "EXIF", { colour_space, make } }, { "Composite", { position } },
            { "General", { { "SourceFile", "a.jpg" } } }, { "XMP", { caption } } };
        const QString error = "--- Failed to extract metadata: File format error ---\n\n";
        QTest::addColumn<TreeRows>("rows");
        QTest::addColumn<TagView>("view");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << rows << TagView {}
                               << error
                + "--- EXIF ---\nExifIFD:ColorSpace: sRGB\nIFD0:Make: Kestrova\n\n--- Composite ---\nGPSPosition: 43 "
                  "deg 47' 8.14\" N\n\n--- General ---\nSourceFile: a.jpg\n\n--- XMP ---\nXMP-dc:Description: "
                + cut + "\n";
        // The flags of TagView are, in order, whole values, IDs and raw values.
        QTest::newRow("IDs") << rows << TagView { false, true, false }
                             << error
                + "--- EXIF ---\nExifIFD:ColorSpace [0xa001]: sRGB\nIFD0:Make [0x010f]: Kestrova\n\n--- Composite "
                  "---\nGPSPosition [GPSPosition]: 43 deg 47' 8.14\" N\n\n--- General ---\nSourceFile: a.jpg\n\n--- "
                  "XMP ---\nXMP-dc:Description [description]: "
                + cut + "\n";
        // A raw value's line repeats the tag with "#" after it. IFD0:Make has no raw value and so
        // gets no second line, and the caption's raw value runs over two lines as it stands.
        QTest::newRow("raw values") << rows << TagView { false, false, true }
                                    << error
                + "--- EXIF ---\nExifIFD:ColorSpace: sRGB\nExifIFD:ColorSpace#: 1\nIFD0:Make: Kestrova\n\n--- "
                  "Composite ---\nGPSPosition: 43 deg 47' 8.14\" N\nGPSPosition#: "
                + cut + "\n\n--- General ---\nSourceFile: a.jpg\n\n--- XMP ---\nXMP-dc:Description: " + cut
                + "\nXMP-dc:Description#: two\nlines\n";
        // Only the caption changes here: the position's whole text belongs to its raw value, which
        // this view leaves out.
        QTest::newRow("whole values") << rows << TagView { true, false, false }
                                      << error
                + "--- EXIF ---\nExifIFD:ColorSpace: sRGB\nIFD0:Make: Kestrova\n\n--- Composite ---\nGPSPosition: 43 "
                  "deg 47' 8.14\" N\n\n--- General ---\nSourceFile: a.jpg\n\n--- XMP ---\nXMP-dc:Description: "
                + QString(419, 'k') + "\n";
        // The ID stands on the value's line only; the "#" line goes without it.
        QTest::newRow("all three") << rows << TagView { true, true, true }
                                   << error
                + "--- EXIF ---\nExifIFD:ColorSpace [0xa001]: sRGB\nExifIFD:ColorSpace#: 1\nIFD0:Make [0x010f]: "
                  "Kestrova\n\n--- Composite ---\nGPSPosition [GPSPosition]: 43 deg 47' 8.14\" N\nGPSPosition#: "
                + QString(300, 'k')
                + "\n\n--- General ---\nSourceFile: a.jpg\n\n--- XMP ---\nXMP-dc:Description "
                  "[description]: "
                + QString(419, 'k') + "\nXMP-dc:Description#: two\nlines\n";
    }
    void views() const
    {
        QFETCH(TreeRows, rows);
        QFETCH(TagView, view);
        QFETCH(QString, expected);
        QCOMPARE(clipboard_text(rows, view), expected);
        // Each row copied alone is its part of the whole text.
        const ExtractionOutcome outcome { ExtractionOutcome::Kind::Failed, rows, "File format error" };
        // Rebuilds the whole text from single copies, which must come out equal to the expected
        // text in each view.
        QString joined;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const QString block = row_text(outcome, { r, {} }, view);
            // A status row is copied as its bare text, so the dashes and the line feed are put
            // back here. A namespace's block already has both, and the "\n" ahead of each row but
            // the first makes the empty line.
            joined += (r == 0 ? "" : "\n") + (rows[r].children.empty() ? heading_line(block) + '\n' : block);
            QString lines;
            // A tag's copy has no final line feed, but holds its raw value's line where the view
            // shows one.
            for (std::size_t t = 0; t < rows[r].children.size(); ++t)
                lines += row_text(outcome, { r, t }, view) + '\n';
            if (!rows[r].children.empty())
                QCOMPARE(heading_line(rows[r].text) + '\n' + lines, block);
        }
        QCOMPARE(joined, expected);
    }

    // One row copied: a namespace as its block stands in the whole text, a tag as its line, a
    // status row as its own text.
    void one_row_data() const
    {
        // In a RowPlace the first number is the top-level row and the second the tag within it,
        // both from 0; without the second the place is the row itself. So { 0, 1 } is FileSize.
        const TreeRows grouped { { "File", { { "FileName", "a.jpg" }, { "FileSize", "12 kB" } } },
            { "XMP", { { "Description", "one\ntwo" } } } };
        QTest::addColumn<ExtractionOutcome>("outcome");
        QTest::addColumn<RowPlace>("place");
        QTest::addColumn<QString>("expected");
        const ExtractionOutcome metadata { ExtractionOutcome::Kind::Grouped, grouped, {} };
        QTest::newRow("first namespace") << metadata << RowPlace { 0, {} }
                                         << "--- File ---\nFileName: a.jpg\nFileSize: 12 kB\n";
        QTest::newRow("last namespace") << metadata << RowPlace { 1, {} } << "--- XMP ---\nDescription: one\ntwo\n";
        QTest::newRow("a tag") << metadata << RowPlace { 0, 1 } << "FileSize: 12 kB";
        QTest::newRow("a tag whose value spans lines") << metadata << RowPlace { 1, 0 } << "Description: one\ntwo";
        QTest::newRow("no metadata") << no_metadata_outcome() << RowPlace { 0, {} } << "No metadata found.";
        QTest::newRow("error") << failed_outcome(u"File is empty") << RowPlace { 0, {} }
                               << "Failed to extract metadata: File is empty";
        // The error takes row 0 and the tags read follow from row 1, so the GIF block is at { 1,
        // {} } and its tag at { 1, 0 }.
        const ExtractionOutcome read_in_part
            = outcome_of_reply(R"([{"ExifTool:Error":"File format error","GIF:GIFVersion":"89a"}])");
        QTest::newRow("error, with what was read")
            << read_in_part << RowPlace { 0, {} } << "Failed to extract metadata: File format error";
        QTest::newRow("what was read, after an error")
            << read_in_part << RowPlace { 1, {} } << "--- GIF ---\nGIFVersion: 89a\n";
        QTest::newRow("a tag read, after an error") << read_in_part << RowPlace { 1, 0 } << "GIFVersion: 89a";
    }
    void one_row() const
    {
        QFETCH(ExtractionOutcome, outcome);
        QFETCH(RowPlace, place);
        QFETCH(QString, expected);
        QCOMPARE(row_text(outcome, place), expected);
        // A namespace's block is the very text the whole copy holds for it.
        if (!place.tag && !outcome.rows.at(place.row).children.empty())
            QVERIFY(clipboard_text(outcome.rows).contains(expected));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestClipboardText)
#include "test_clipboard_text.moc"
