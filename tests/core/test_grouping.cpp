/*
 * Metadata JSON goes through the reader, is split into namespaces at the first colon of a key, and
 * is put into display order; the tests compare the outcome with rows written out as lines of text.
 * One data-driven test covers the whole path, a second checks the groups before ordering, and a
 * third checks the rank and lower-cased text that namespaces are ordered by. The decoded texts are
 * views, so the helpers keep the document alive until the rows have been turned into strings.
 */
#include "metadata/grouping.h"
#include "metadata/json_reader.h"

#include <QTest>

using namespace kestrova;

namespace {

// A decoded metadata object with the document its texts live in.
struct Metadata {
    // Must outlive the object taken from it: names and string values are views, and moving the
    // object out doesn't move the texts.
    JsonDocument document;
    // Moves the object out of the root, so it is good for one call. A root of another kind makes
    // std::get throw.
    JsonObject take_object() { return std::move(std::get<JsonObject>(document.root.data)); }
};

Metadata decoded(const char *json) { return { decode_json(json) }; }

// Rows as lines: a namespace alone, each tag indented below it as "tag = value".
QStringList picture(const TreeRows &rows)
{
    QStringList lines;
    for (const TopLevelRow &row : rows) {
        lines << row.text;
        for (const TagRow &tag : row.children)
            lines << "  " + tag.tag + " = " + tag.value;
    }
    return lines;
}

// The named local keeps the texts alive while grouping, ordering and drawing run; the lines
// returned hold their own copies.
QStringList rows_of(const char *json)
{
    Metadata metadata = decoded(json);
    return picture(ordered_rows(group_metadata(metadata.take_object())));
}

} // namespace

class TestGrouping : public QObject {
    Q_OBJECT

private slots:
    void rows_data() const
    {
        // Joined to the expected texts at run time.
        const QString bom(QChar(0xFEFF)); // not in literals: QString drops it at the start of UTF-8
        QTest::addColumn<QByteArray>("metadata");
        QTest::addColumn<QStringList>("expected");
        // Three different reasons to drop a member: a skipped key, a null and an empty string. A
        // namespace left without tags gets no row, so not even General appears.
        QTest::newRow("nothing shown: no rows")
            << QByteArray(R"({"Directory":"/x","A":null,"B":""})") << QStringList {};
        // The skip list is matched against the complete key and by exact case. "File:Directory"
        // has a namespace and "directory" differs in case, so both survive.
        QTest::newRow("whole-key skip list")
            << QByteArray(
                   R"({"Directory":"d","MakerNotes":"m","PreviewImage":"p","ExifByteOrder":"e","JPEGThumbnail":"j",
                "ThumbnailImage":"t","ExifToolVersion":12.57,"FileTypeExtension":"jpg","File:Directory":"/tmp","directory":"x"})")
            << QStringList { "File", "  Directory = /tmp", "General", "  directory = x" };
        // Dropping needs the colon: the bare key "ExifTool" has no namespace and becomes an
        // ordinary tag under General.
        QTest::newRow("exiftool namespace dropped in any case") << QByteArray(
            R"({"ExifTool:ExifToolVersion":12.57,"EXIFTOOL:Warning":"w","exiftool:Error":"e","ExifTool":"bare"})")
                                                                << QStringList { "General", "  ExifTool = bare" };
        QTest::newRow("SourceFile under General")
            << QByteArray(R"({"SourceFile":"a.jpg"})") << QStringList { "General", "  SourceFile = a.jpg" };
        // Later colons stay in the tag, giving "XMP" and "XMP-dc:Subject". A list is shown with
        // its strings quoted.
        QTest::newRow("split at the first colon only") << QByteArray(R"({"XMP:XMP-dc:Subject":["a","b"]})")
                                                       << QStringList { "XMP", "  XMP-dc:Subject = ['a', 'b']" };
        // A key that starts with a colon has an empty namespace, which is not the same as having
        // none: it keeps its own row instead of joining General.
        QTest::newRow("empty namespace first among rank 2")
            << QByteArray(R"({"XMP:a":1,":Name":2,"Composite:b":3})")
            << QStringList { "", "  Name = 2", "Composite", "  b = 3", "XMP", "  a = 1" };
        // Only null and the empty string count as no value. Zero, false, empty containers and a
        // text of blanks are still shown.
        QTest::newRow("values kept and skipped")
            << QByteArray(R"({"a":null,"b":"","c":0,"d":false,"e":[],"f":{},"g":"   ","h":0.0})")
            << QStringList { "General", "  c = 0", "  d = False", "  e = []", "  f = {}", "  g =    ", "  h = 0.0" };
        // Both names lower to "xmp" and share rank 2, so their sort keys tie and the order of
        // first appearance decides. "xmp:c" joins the earlier group of exactly that spelling.
        QTest::newRow("XMP and xmp: two rows, first added first") << QByteArray(
            R"({"xmp:a":1,"XMP:b":2,"xmp:c":3})") << QStringList { "xmp", "  a = 1", "  c = 3", "XMP", "  b = 2" };
        QTest::newRow("XMP and xmp the other way")
            << QByteArray(R"({"XMP:b":2,"xmp:a":1})") << QStringList { "XMP", "  b = 2", "xmp", "  a = 1" };
        // "Make" and "General:Make" are different JSON keys, so the reader keeps both; they meet
        // only in grouping, where the second value replaces the first.
        QTest::newRow("later value wins, shown once")
            << QByteArray(R"({"Make":"first","Model":"m","General:Make":"second"})")
            << QStringList { "General", "  Make = second", "  Model = m" };
        QTest::newRow("namespace order") << QByteArray(
            R"({"XMP:x":1,"General:x":1,"EXIF:x":1,"Composite:x":1,"GPS:x":1,"File:x":1})")
                                         << QStringList { "File", "  x = 1", "GPS", "  x = 1", "Composite", "  x = 1",
                                                "EXIF", "  x = 1", "General", "  x = 1", "XMP", "  x = 1" };
        // Rank 0 holds filegps and files, rank 1 holds agps, latitudex, location and mylongitude,
        // and Zeta is left for rank 2. Within a rank the lower-cased names decide.
        QTest::newRow("ranks: file first, then location words") << QByteArray(
            R"({"Zeta:a":1,"MyLongitude:a":1,"Location:a":1,"FileGPS:a":1,"latitudeX:a":1,"Files:a":1,"AGPS:a":1})")
                                                                << QStringList { "FileGPS", "  a = 1", "Files",
                                                                       "  a = 1", "AGPS", "  a = 1", "latitudeX",
                                                                       "  a = 1", "Location", "  a = 1", "MyLongitude",
                                                                       "  a = 1", "Zeta", "  a = 1" };
        // Tags are compared as written, unlike namespaces: 1 (0x31), B (0x42), _ (0x5F), a (0x61),
        // b (0x62).
        QTest::newRow("subtags case-sensitive: digits, upper, lower")
            << QByteArray(R"({"a":1,"B":2,"1":3,"_":4,"b":5})")
            << QStringList { "General", "  1 = 3", "  B = 2", "  _ = 4", "  a = 1", "  b = 5" };
        // "ExifIFD:Exposure" is exactly sixteen bytes, and the other three tags begin with it. A
        // comparison that stopped there would find all four equal and leave B ahead of A.
        QTest::newRow("subtags alike in their first sixteen bytes") << QByteArray(
            R"({"X:ExifIFD:ExposureTimeB":1,"X:ExifIFD:ExposureTimeA":2,"X:ExifIFD:Exposure":3,"X:ExifIFD:ExposureTime":4})")
                                                                    << QStringList { "X", "  ExifIFD:Exposure = 3",
                                                                           "  ExifIFD:ExposureTime = 4",
                                                                           "  ExifIFD:ExposureTimeA = 2",
                                                                           "  ExifIFD:ExposureTimeB = 1" };
        // "a" is a prefix of "a" plus NUL, so the shorter text comes first. Padding short texts
        // with zero bytes for comparison would make the two look equal.
        QTest::newRow("a NUL byte sorts after the end of a text") << QByteArray(
            R"({"X:a\u0000":1,"X:a":2})") << QStringList { "X", "  a = 2", QStringLiteral("  a") + QChar(0) + " = 1" };
        // U+1F600 starts with the surrogate 0xD83D in UTF-16, which is below 0xFF21, so comparing
        // QStrings would put it first. By code point, as by UTF-8 byte, U+FF21 comes first.
        QTest::newRow("subtags in code-point order, not UTF-16 order") << QByteArray(
            "{\"X:\xF0\x9F\x98\x80\":1,\"X:\xEF\xBC\xA1\":2}") << QStringList { "X", "  Ａ = 2", "  😀 = 1" };
        QTest::newRow("namespaces in code-point order, not UTF-16 order") << QByteArray(
            "{\"\xF0\x9F\x98\x80:a\":1,\"\xEF\xBC\xA1:a\":2}") << QStringList { "Ａ", "  a = 2", "😀", "  a = 1" };
        // The capital lowers to "i" followed by U+0307, which sorts after "ia" because 0x307 is
        // above 0x61. Lowered to a plain "i" it would tie with "i" and, being added first, lead
        // the list.
        QTest::newRow("full lower-casing: dotted capital I is two code points")
            << QByteArray("{\"\xC4\xB0:a\":1,\"ia:a\":2,\"i:a\":3}")
            << QStringList { "i", "  a = 3", "ia", "  a = 2", "İ", "  a = 1" };
        // "ΑΣ" lowers to an ending in U+03C2 and "Ασ" keeps U+03C3, so the name added second is
        // shown first.
        QTest::newRow("final sigma sorts before sigma")
            << QByteArray("{\"Ασ:a\":1,\"ΑΣ:b\":2}") << QStringList { "ΑΣ", "  b = 2", "Ασ", "  a = 1" };
        // The mark makes these different names: the first key is no longer in the dropped exiftool
        // namespace, and the two XMP groups stay apart. U+FEFF sorts after the ASCII letters.
        QTest::newRow("leading U+FEFF kept in namespaces, subtags and values")
            << QString(R"({"\uFEFFExifTool:w":1,"\uFEFFXMP:a":"\uFEFFHello","XMP:\uFEFFa":2,"XMP:a":3})").toUtf8()
            << QStringList { "XMP", "  a = 3", "  " + bom + "a = 2", bom + "ExifTool", "  w = 1", bom + "XMP",
                   "  a = " + bom + "Hello" };
        // "MakerNotes" is skipped only as a whole key, so as a namespace it stays.
        QTest::newRow("namespace text unchanged")
            << QByteArray(R"({"MakerNotes:Canon:x":1})") << QStringList { "MakerNotes", "  Canon:x = 1" };
    }
    void rows() const
    {
        QFETCH(QByteArray, metadata);
        QFETCH(QStringList, expected);
        // The text is passed as a C string, which would end at a raw NUL; the row that needs one
        // writes it as a JSON escape.
        QCOMPARE(rows_of(metadata.constData()), expected);
    }

    // Checks grouping alone, before ordering moves File, GPS and the like to the front.
    void groups_in_first_insertion_order() const
    {
        // The reader has already merged the repeated "XMP:b", giving it the value 4 in its first
        // place, so b stays ahead of a within XMP.
        Metadata metadata = decoded(R"({"XMP:b":1,"EXIF:a":2,"XMP:a":3,"XMP:b":4,"b":5})");
        const Grouped grouped = group_metadata(metadata.take_object());
        QCOMPARE(grouped.size(), std::size_t { 3 });
        QCOMPARE(grouped[0].name, std::string_view("XMP"));
        QCOMPARE(grouped[0].tags,
            (JsonObject { { "b", JsonValue { JsonInteger { "4" } } }, { "a", JsonValue { JsonInteger { "3" } } } }));
        QCOMPARE(grouped[1].name, std::string_view("EXIF"));
        QCOMPARE(grouped[2].name, std::string_view("General"));
    }

    // Rank 0 is for names containing "file", rank 1 for gps, location, latitude or longitude, and
    // rank 2 for the rest.
    void sort_keys_data() const
    {
        QTest::addColumn<QString>("ns");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("lower");
        QTest::newRow("File") << "File" << 0 << "file";
        // Matches both kinds of word; the file test takes precedence.
        QTest::newRow("FileGPS ranks as file") << "FileGPS" << 0 << "filegps";
        QTest::newRow("GPS") << "GPS" << 1 << "gps";
        QTest::newRow("location inside") << "XLOCATIONX" << 1 << "xlocationx";
        QTest::newRow("latitude") << "Latitude" << 1 << "latitude";
        QTest::newRow("longitude") << "longitude" << 1 << "longitude";
        QTest::newRow("other") << "EXIF" << 2 << "exif";
        QTest::newRow("empty") << "" << 2 << "";
        QTest::newRow("dotted capital I") << "İ" << 2 << "i\u0307";
        // From here on the rows pin down the final-sigma rule: a capital sigma becomes ς when a
        // cased letter precedes it and none follows, and σ otherwise.
        QTest::newRow("capital sigma ending a word") << "ΑΣ" << 2 << "ας";
        QTest::newRow("capital sigma inside and at the end") << "ΣΑΣ" << 2 << "σας";
        QTest::newRow("capital sigma alone") << "Σ" << 2 << "σ";
        QTest::newRow("capital sigma before a letter") << "ΑΣΑ" << 2 << "ασα";
        // Apostrophes, combining marks and U+FEFF are looked through when searching for the
        // neighbouring letter, so Α still counts as preceding here; in the next row the Α after
        // the accent still counts as following.
        QTest::newRow("capital sigma after an apostrophe") << "Α'Σ" << 2 << "α'ς";
        QTest::newRow("capital sigma before a combining mark") << "ΑΣ\u0301Α" << 2 << "ασ\u0301α";
        QTest::newRow("capital sigma and U+FEFF") << "Α\uFEFFΣ" << 2 << "α\uFEFFς";
        // Cased is wider than upper- and lower-case letters: an ordinal indicator, a Roman numeral
        // and a circled letter also decide which sigma is used.
        QTest::newRow("capital sigma after a cased ordinal") << "ªΣ" << 2 << "ªς";
        QTest::newRow("capital sigma after a Roman numeral") << "ⅠΣ" << 2 << "ⅰς";
        QTest::newRow("capital sigma before a circled letter") << "ΑΣⒶ" << 2 << "ασⓐ";
    }
    void sort_keys() const
    {
        QFETCH(QString, ns);
        QFETCH(int, rank);
        QFETCH(QString, lower);
        QCOMPARE(ns_sort_key(ns.toStdString()), NamespaceSortKey(rank, lower.toStdString()));
    }
};

QTEST_GUILESS_MAIN(TestGrouping)
#include "test_grouping.moc"
