#include "clipboard_text.h"

#include <QTest>

using namespace kestrova;

Q_DECLARE_METATYPE(kestrova::TreeRows)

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
};

QTEST_GUILESS_MAIN(TestClipboardText)
#include "test_clipboard_text.moc"
