#include "metadata/clipboard_text.h"

#include <QTest>

using namespace kestrova;

Q_DECLARE_METATYPE(kestrova::TreeRows)
Q_DECLARE_METATYPE(kestrova::ExtractionOutcome)
Q_DECLARE_METATYPE(kestrova::RowPlace)

class TestClipboardText : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("line feeds in a value copied unchanged")
            << TreeRows { { "XMP", { { "Description", "one\ntwo\r\n" } } } }
            << "--- XMP ---\nDescription: one\ntwo\r\n\n";
        QTest::newRow("error row, then what was read")
            << TreeRows { { "Failed to extract metadata: x", {} }, { "GIF", { { "GIFVersion", "89a" } } } }
            << "--- Failed to extract metadata: x ---\n\n--- GIF ---\nGIFVersion: 89a\n";
        QTest::newRow("top-level row without children between others")
            << TreeRows { { "A", {} }, { "B", { { "t", "v" } } } } << "--- A ---\n\n--- B ---\nt: v\n";
        QTest::newRow("empty texts") << TreeRows { { "", { { "", "" } } } } << "---  ---\n: \n";
    }
    void text() const
    {
        QFETCH(TreeRows, rows);
        QFETCH(QString, expected);
        QCOMPARE(clipboard_text(rows), expected);
    }

    void lines() const
    {
        QCOMPARE(heading_line(u"GPS"), QString("--- GPS ---"));
        QCOMPARE(tag_line(u"GPSLatitude", u"52 deg"), QString("GPSLatitude: 52 deg"));
    }

    // One row copied: a namespace as its block stands in the whole text, a tag as its line, a
    // status row as its own text.
    void one_row_data() const
    {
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

QTEST_GUILESS_MAIN(TestClipboardText)
#include "test_clipboard_text.moc"
