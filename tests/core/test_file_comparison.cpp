/*
 * Checks the comparison of two files' metadata without running ExifTool. Lists of tags are turned
 * into JSON replies and parsed by the same function that reads real replies, so grouping and
 * sorting are those of the viewer. compare_files() joins two such outcomes into one comparison
 * holding every tag, shown_comparison() picks what a view shows of it, and comparison_text() or
 * compared_row_text() writes that as lines. The counts are fixed by the first step and stay the
 * same however little is shown. A file that could not be read gives no comparison, so the optional
 * result is checked before it is used.
 */
#include "metadata/file_comparison.h"

#include <QTest>

#include <algorithm>
#include <numeric>
#include <utility>

using namespace kestrova;

namespace {

// A file's tags as ExifTool names them, in the order of its reply.
using Tags = QList<std::pair<QString, QString>>;

// ExifTool's reply to "-j" for a file with `tags`, each value a string.
std::string reply(const Tags &tags)
{
    // Without tags the result is "[{}]", still a valid reply.
    QString json = "[{";
    for (qsizetype i = 0; i < tags.size(); ++i) {
        // The backslash has to be replaced first. Done last, it would double the ones just put
        // before quotes and line feeds: a"b should become a\"b, not a\\"b. Other control
        // characters are not escaped, so a test value must not hold them.
        const auto quoted = [](QString text) {
            return '"' + text.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n") + '"';
        };
        json += (i == 0 ? "" : ",") + quoted(tags[i].first) + ':' + quoted(tags[i].second);
    }
    return (json + "}]").toStdString();
}

// The outcome comes from the real parser, so expected texts rest on its order of groups and tags,
// not on the order in these lists.
ExtractionOutcome outcome(const Tags &tags) { return outcome_of_reply(reply(tags)); }

// Changes the first tag of that name where it stands, or appends a new one. The list is taken by
// value, so the shared constants stay as they are and calls can be nested.
Tags with(Tags tags, const QString &key, const QString &value)
{
    for (auto &[name, old] : tags)
        if (name == key) {
            old = value;
            return tags;
        }
    tags.append({ key, value });
    return tags;
}

// A key that isn't there leaves the list unchanged.
Tags without(Tags tags, const QString &key)
{
    tags.removeIf([&](const auto &tag) { return tag.first == key; });
    return tags;
}

// Where the file lies and when it was touched: of this file, and of the other.
const Tags here { { "SourceFile", "/photos/a/kestrel.jpg" }, { "File:System:FileName", "kestrel.jpg" },
    { "File:System:Directory", "/photos/a" }, { "File:System:FileModifyDate", "2026:06:01 06:12:30+02:00" },
    { "File:System:FileAccessDate", "2026:06:02 08:00:00+02:00" },
    { "File:System:FileInodeChangeDate", "2026:06:01 06:12:31+02:00" },
    { "File:System:FilePermissions", "-rw-r--r--" } };
// Each of the seven values differs from its counterpart above, so any of them that was counted by
// mistake would show in the numbers.
const Tags there { { "SourceFile", "/photos/b/copy.jpg" }, { "File:System:FileName", "copy.jpg" },
    { "File:System:Directory", "/photos/b" }, { "File:System:FileModifyDate", "2026:07:01 09:00:00+02:00" },
    { "File:System:FileAccessDate", "2026:07:02 10:00:00+02:00" },
    { "File:System:FileInodeChangeDate", "2026:07:01 09:00:01+02:00" },
    { "File:System:FilePermissions", "-rw-------" } };
// FileSize is among the System tags but tells of the content, so unlike the tags above it counts
// as a difference.
const Tags photo { { "File:System:FileSize", "12 kB" }, { "File:File:FileType", "JPEG" },
    { "EXIF:IFD0:Make", "Kestrova Optics" }, { "EXIF:ExifIFD:ISO", "100" }, { "XMP:XMP-dc:Title", "Hover" } };

// This is also the whole text when nothing is left to show: the line of counts and one blank line.
const QString none = "Compared with other.jpg: 0 different, 0 only in this file, 0 only in the other file\n\n";

} // namespace

// Lets the types serve as columns of a test table. The macro has to stand outside any namespace,
// hence the full names.
Q_DECLARE_METATYPE(kestrova::ExtractionOutcome)
Q_DECLARE_METATYPE(kestrova::RowPlace)
Q_DECLARE_METATYPE(kestrova::ComparisonCounts)
Q_DECLARE_METATYPE(kestrova::TagView)

class TestFileComparison : public QObject {
    Q_OBJECT

private slots:
    // The whole text of a comparison, by default (the tags that differ) and with all tags.
    void text_data() const
    {
        // Each row gives two outcomes, the choice of view, the full text and the counts. The
        // counts are checked on the comparison itself, apart from the line that prints them.
        QTest::addColumn<ExtractionOutcome>("this_file");
        QTest::addColumn<ExtractionOutcome>("other_file");
        QTest::addColumn<bool>("all_tags");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<ComparisonCounts>("counts");
        const ExtractionOutcome a = outcome(here + photo);
        // The same outcome stands on both sides, so every tag is the same and the default view
        // leaves them all out.
        QTest::newRow("equal files") << a << a << false << none << ComparisonCounts {};
        QTest::newRow("equal but where they lie: file-system tags hidden and never counted")
            << a << outcome(there + photo) << false << none << ComparisonCounts {};
        // Two blanks mark a tag that is the same in both, '<' this file's value and '>' the
        // other's. Six System tags and SourceFile are marked as different here, yet the counts
        // stay at zero.
        QTest::newRow("with all tags: the same ones, and the file-system tags as any other")
            << a << outcome(there + photo) << true
            << none
                + "--- File ---\n"
                  "  File:FileType: JPEG\n"
                  "< System:Directory: /photos/a\n"
                  "> System:Directory: /photos/b\n"
                  "< System:FileAccessDate: 2026:06:02 08:00:00+02:00\n"
                  "> System:FileAccessDate: 2026:07:02 10:00:00+02:00\n"
                  "< System:FileInodeChangeDate: 2026:06:01 06:12:31+02:00\n"
                  "> System:FileInodeChangeDate: 2026:07:01 09:00:01+02:00\n"
                  "< System:FileModifyDate: 2026:06:01 06:12:30+02:00\n"
                  "> System:FileModifyDate: 2026:07:01 09:00:00+02:00\n"
                  "< System:FileName: kestrel.jpg\n"
                  "> System:FileName: copy.jpg\n"
                  "< System:FilePermissions: -rw-r--r--\n"
                  "> System:FilePermissions: -rw-------\n"
                  "  System:FileSize: 12 kB\n"
                  "\n"
                  "--- EXIF ---\n"
                  "  ExifIFD:ISO: 100\n"
                  "  IFD0:Make: Kestrova Optics\n"
                  "\n"
                  "--- General ---\n"
                  "< SourceFile: /photos/a/kestrel.jpg\n"
                  "> SourceFile: /photos/b/copy.jpg\n"
                  "\n"
                  "--- XMP ---\n"
                  "  XMP-dc:Title: Hover\n"
                  "\n"
            << ComparisonCounts {};
        // Just EXIF appears: tags that are the same drop out, and a namespace left without tags
        // goes with them.
        QTest::newRow("a changed value")
            << a << outcome(there + with(photo, "EXIF:ExifIFD:ISO", "200")) << false
            << "Compared with other.jpg: 1 different, 0 only in this file, 0 only in the other file\n\n"
               "--- EXIF ---\n< ExifIFD:ISO: 100\n> ExifIFD:ISO: 200\n\n"
            << ComparisonCounts { 1, 0, 0 };
        // FNumber was added to this file and Make taken from the other, so both stand here alone
        // and give the count of 2.
        QTest::newRow("tags in this file only")
            << outcome(with(photo, "EXIF:ExifIFD:FNumber", "2.8")) << outcome(without(photo, "EXIF:IFD0:Make")) << false
            << "Compared with other.jpg: 0 different, 2 only in this file, 0 only in the other file\n\n"
               "--- EXIF ---\n< ExifIFD:FNumber: 2.8\n< IFD0:Make: Kestrova Optics\n\n"
            << ComparisonCounts { 0, 2, 0 };
        // With all tags shown, a tag missing from this file still takes its sorted place among
        // those in both.
        QTest::newRow("a tag in the other file only, with all tags")
            << outcome(without(photo, "EXIF:IFD0:Make")) << outcome(photo) << true
            << "Compared with other.jpg: 0 different, 0 only in this file, 1 only in the other file\n\n"
               "--- File ---\n  File:FileType: JPEG\n  System:FileSize: 12 kB\n\n"
               "--- EXIF ---\n  ExifIFD:ISO: 100\n> IFD0:Make: Kestrova Optics\n\n"
               "--- XMP ---\n  XMP-dc:Title: Hover\n\n"
            << ComparisonCounts { 0, 0, 1 };
        // Neither namespace exists in this file. They come in the order that grouping gives, GPS
        // before Composite, which is not alphabetical.
        QTest::newRow("a namespace on one side only, in its place")
            << outcome(photo)
            << outcome(with(with(photo, "GPS:GPSLatitude", "52 deg 30' N"), "Composite:GPSPosition", "52, 13")) << false
            << "Compared with other.jpg: 0 different, 0 only in this file, 2 only in the other file\n\n"
               "--- GPS ---\n> GPSLatitude: 52 deg 30' N\n\n--- Composite ---\n> GPSPosition: 52, 13\n\n"
            << ComparisonCounts { 0, 0, 2 };
        // With a mark on each line, the value's line "ExifIFD:ISO: 100" is still seen to belong to
        // the other file. The line feed at the end of this file's value gives a third, empty line,
        // which is marked too.
        QTest::newRow("a value of several lines: each line marked")
            << outcome(with(photo, "XMP:XMP-dc:Description", "dawn\nwest wind\n"))
            << outcome(with(photo, "XMP:XMP-dc:Description", "dawn\nExifIFD:ISO: 100")) << false
            << "Compared with other.jpg: 1 different, 0 only in this file, 0 only in the other file\n\n"
               "--- XMP ---\n< XMP-dc:Description: dawn\n< west wind\n< \n"
               "> XMP-dc:Description: dawn\n> ExifIFD:ISO: 100\n\n"
            << ComparisonCounts { 1, 0, 0 };
        // A value that is the same appears once, with two blanks before each of its lines.
        QTest::newRow("a value of several lines, the same in both, with all tags")
            << outcome({ { "XMP:XMP-dc:Description", "dawn\nwest wind" } })
            << outcome({ { "XMP:XMP-dc:Description", "dawn\nwest wind" } }) << true
            << none + "--- XMP ---\n  XMP-dc:Description: dawn\n  west wind\n\n"
            << ComparisonCounts {};
        // A file without metadata compares like one without tags. All twelve of the other file's
        // tags are missing here, but seven are file-system tags, which leaves 5 in the count.
        QTest::newRow("no metadata: a file without tags")
            << no_metadata_outcome() << outcome(here + photo) << false
            << "Compared with other.jpg: 0 different, 0 only in this file, 5 only in the other file\n\n"
               "--- File ---\n> File:FileType: JPEG\n> System:FileSize: 12 kB\n\n"
               "--- EXIF ---\n> ExifIFD:ISO: 100\n> IFD0:Make: Kestrova Optics\n\n"
               "--- XMP ---\n> XMP-dc:Title: Hover\n\n"
            << ComparisonCounts { 0, 0, 5 };
        QTest::newRow("no metadata in either")
            << no_metadata_outcome() << no_metadata_outcome() << true << none << ComparisonCounts {};
        // An empty file: ExifTool's error, and what the file system tells.
        const ExtractionOutcome empty
            = outcome(here + Tags { { "ExifTool:Error", "File is empty" }, { "File:System:FileSize", "0 bytes" } });
        // The error becomes a status above the namespaces and is neither counted nor listed as a
        // tag. The sizes "0 bytes" and "12 kB" give the one difference, and the photo's other four
        // tags are in the other file only.
        QTest::newRow("ExifTool's error in this file: its row first, as in its own text")
            << empty << outcome(there + photo) << false
            << "Compared with other.jpg: 1 different, 0 only in this file, 4 only in the other file\n\n"
               "--- Failed to extract metadata: File is empty ---\n\n"
               "--- File ---\n> File:FileType: JPEG\n< System:FileSize: 0 bytes\n> System:FileSize: 12 kB\n\n"
               "--- EXIF ---\n> ExifIFD:ISO: 100\n> IFD0:Make: Kestrova Optics\n\n"
               "--- XMP ---\n> XMP-dc:Title: Hover\n\n"
            << ComparisonCounts { 1, 0, 4 };
        // Both sizes are "0 bytes" here, so FileSize drops out and four tags remain. The '>'
        // before the status tells that the other file has the error.
        QTest::newRow("ExifTool's error in the other file: its row marked as the other's")
            << outcome(here + with(photo, "File:System:FileSize", "0 bytes")) << empty << false
            << "Compared with other.jpg: 0 different, 4 only in this file, 0 only in the other file\n\n"
               "> --- Failed to extract metadata: File is empty ---\n\n"
               "--- File ---\n< File:FileType: JPEG\n\n"
               "--- EXIF ---\n< ExifIFD:ISO: 100\n< IFD0:Make: Kestrova Optics\n\n"
               "--- XMP ---\n< XMP-dc:Title: Hover\n\n"
            << ComparisonCounts { 0, 4, 0 };
        // The two errors are not paired or counted as a difference: each keeps its own row. The
        // counts come from GIFVersion on this side and FileSize on the other.
        QTest::newRow("ExifTool's error in both: this file's first")
            << outcome(Tags { { "ExifTool:Error", "File format error" }, { "GIF:GIFVersion", "89a" } }) << empty
            << false
            << "Compared with other.jpg: 0 different, 1 only in this file, 1 only in the other file\n\n"
               "--- Failed to extract metadata: File format error ---\n"
               "> --- Failed to extract metadata: File is empty ---\n\n"
               "--- File ---\n> System:FileSize: 0 bytes\n\n"
               "--- GIF ---\n< GIFVersion: 89a\n\n"
            << ComparisonCounts { 0, 1, 1 };
        // Code-point order, as the grouping sorts UTF-8: U+FF21 (FULLWIDTH A) before U+1F985
        // (EAGLE), though its UTF-16 unit is above the eagle's surrogates.
        QTest::newRow("tags and values beyond ASCII, in code-point order")
            << outcome({ { "XMP:XMP-kv:\U0001F985", "Adler" }, { "XMP:XMP-kv:Ünï", "写真" },
                   { "XMP:XMP-kv:\uFF21", "zoë" } })
            << outcome({ { "XMP:XMP-kv:\uFF21", "Zoë" }, { "XMP:XMP-kv:\U0001F985", "Adler" },
                   { "XMP:XMP-kv:Zebra", "東京" } })
            << true
            << "Compared with other.jpg: 1 different, 1 only in this file, 1 only in the other file\n\n"
               "--- XMP ---\n> XMP-kv:Zebra: 東京\n< XMP-kv:Ünï: 写真\n"
               "< XMP-kv:\uFF21: zoë\n> XMP-kv:\uFF21: Zoë\n  XMP-kv:\U0001F985: Adler\n\n"
            << ComparisonCounts { 1, 1, 1 };
        // Two namespaces whose names differ in letter case stay two, in this file's order.
        QTest::newRow("XMP and xmp")
            << outcome({ { "xmp:Title", "dusk" }, { "XMP:Title", "dawn" } })
            << outcome({ { "XMP:Title", "noon" }, { "xmp:Title", "night" } }) << false
            << "Compared with other.jpg: 2 different, 0 only in this file, 0 only in the other file\n\n"
               "--- xmp ---\n< Title: dusk\n> Title: night\n\n--- XMP ---\n< Title: dawn\n> Title: noon\n\n"
            << ComparisonCounts { 2, 0, 0 };
    }
    void text() const
    {
        QFETCH(ExtractionOutcome, this_file);
        QFETCH(ExtractionOutcome, other_file);
        QFETCH(bool, all_tags);
        QFETCH(QString, expected);
        QFETCH(ComparisonCounts, counts);
        const std::optional<FileComparison> comparison = compare_files(this_file, other_file);
        QVERIFY(comparison);
        // The view is chosen after the comparison, so the same comparison can serve both the
        // default view and the one with all tags.
        QCOMPARE(comparison_text(shown_comparison(*comparison, all_tags), u"other.jpg"), expected);
        QCOMPARE(comparison->counts, counts);
        // The other way round, every tag stands on the other side and the counts swap.
        const std::optional<FileComparison> reversed = compare_files(other_file, this_file);
        QVERIFY(reversed);
        // A tag that differs does so from either side, so this number stays. A count that depended
        // on which file comes first would fail here.
        QCOMPARE(reversed->counts,
            (ComparisonCounts { counts.different, counts.only_in_other_file, counts.only_in_this_file }));
    }

    // A file that ExifTool could not read at all has no rows to compare, on either side.
    void a_file_that_could_not_be_read_data() const
    {
        QTest::addColumn<ExtractionOutcome>("failed");
        // The second argument is what ExifTool wrote to standard error, which goes into the
        // message when the reply is empty.
        QTest::newRow("no reply") << outcome_of_reply("", u"File not found - a.jpg");
        QTest::newRow("not JSON") << outcome_of_reply("Error: x");
        // An error with no other tag beside it counts as a failure. With even the file size beside
        // it, as in the empty file above, there is something to compare.
        QTest::newRow("ExifTool's error alone") << outcome_of_reply(R"([{"ExifTool:Error":"File not found"}])");
        QTest::newRow("no ExifTool") << failed_outcome(u"could not start 'exiftool': No such file or directory");
    }
    void a_file_that_could_not_be_read() const
    {
        QFETCH(ExtractionOutcome, failed);
        // can_compare() has to agree with compare_files(), so that a caller who asks first is not
        // left with an empty optional.
        QVERIFY(!can_compare(failed));
        QVERIFY(!compare_files(failed, outcome(photo)));
        QVERIFY(!compare_files(outcome(photo), failed));
        // No metadata is still an answer: the file was read and simply has no tags.
        QVERIFY(can_compare(no_metadata_outcome()));
    }

    // What the window shows of each tag: both values or none, the state, and which tags a view
    // of the differences may leave out.
    void rows() const
    {
        const std::optional<FileComparison> comparison
            = compare_files(outcome(here + with(photo, "EXIF:ExifIFD:FNumber", "2.8")),
                outcome(there + with(photo, "EXIF:ExifIFD:ISO", "200")));
        QVERIFY(comparison);
        // The namespaces are File, EXIF, General and XMP in that order, which the indexes below
        // rely on.
        QCOMPARE(comparison->namespaces.size(), std::size_t(4));
        const ComparedNamespace &exif = comparison->namespaces[1];
        QCOMPARE(exif.text, "EXIF");
        // The fields are the tag's name, this file's row, the other's, the state and whether it is
        // a file-system tag. A side without the tag holds nullopt, not an empty value. Make is
        // here although it is the same in both: leaving it out is up to shown_comparison().
        QCOMPARE(exif.tags,
            (std::vector<ComparedTag> { { "ExifIFD:FNumber", TagRow { "ExifIFD:FNumber", "2.8" }, std::nullopt,
                                            TagState::OnlyInThisFile, false },
                { "ExifIFD:ISO", TagRow { "ExifIFD:ISO", "100" }, TagRow { "ExifIFD:ISO", "200" }, TagState::Different,
                    false },
                { "IFD0:Make", TagRow { "IFD0:Make", "Kestrova Optics" }, TagRow { "IFD0:Make", "Kestrova Optics" },
                    TagState::Same, false } }));
        const ComparedNamespace &general = comparison->namespaces[2];
        // SourceFile has no System group but depends just as much on where the file lies, so it
        // carries the same flag. Its state is still Different, and the flag alone keeps it from
        // being counted.
        QCOMPARE(general.tags,
            (std::vector<ComparedTag> { { "SourceFile", TagRow { "SourceFile", "/photos/a/kestrel.jpg" },
                TagRow { "SourceFile", "/photos/b/copy.jpg" }, TagState::Different, true } }));
        for (const ComparedTag &tag : comparison->namespaces[0].tags)
            QCOMPARE(tag.file_system, tag.tag.startsWith("System:") && tag.tag != "System:FileSize");
        // The exact number keeps the loop above from passing on an empty or shortened list: six
        // flagged tags, with FileSize and FileType the ones that are not.
        QCOMPARE(std::count_if(comparison->namespaces[0].tags.begin(), comparison->namespaces[0].tags.end(),
                     [](const ComparedTag &tag) { return tag.file_system; }),
            6);
        QVERIFY(comparison->statuses.empty());
    }

    // --find and the window's find bar: the compared tags that either file's rows would show for
    // the text, under their namespaces; the statuses always; the counts of the whole.
    void found_data() const
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("all_tags");
        QTest::addColumn<QString>("expected");
        // ISO and Title differ and FNumber is in the other file alone, hence 2 and 1. This
        // beginning is expected in each row, since a search narrows the tags but not the counts or
        // the status.
        const QString counts = "Compared with other.jpg: 2 different, 0 only in this file, 1 only in the other file\n\n"
                               "--- Failed to extract metadata: File format error ---\n\n";
        // The search ignores letter case and looks at the tag's name as well as its value.
        QTest::newRow("a word in the key")
            << "iso" << false << counts + "--- EXIF ---\n< ExifIFD:ISO: 100\n> ExifIFD:ISO: 200\n\n";
        // The word is in the other file's value alone, but the tag is shown as a unit, with both
        // its lines.
        QTest::newRow("a word in the other file's value only")
            << "DUSK" << false << counts + "--- XMP ---\n< XMP-dc:Title: Hover\n> XMP-dc:Title: Hover at dusk\n\n";
        // All words must be found in the row that one file has for a tag. "hover" is in Title and
        // "200" in the other file's ISO, so neither tag is shown.
        QTest::newRow("words in both values, neither holding all") << "hover 200" << false << counts;
        // The search picks from what the view shows. Make is the same in both files and already
        // left out, so it can't be found.
        QTest::newRow("a same tag, with all tags only") << "make" << false << counts;
        QTest::newRow("a same tag, with all tags")
            << "make" << true << counts + "--- EXIF ---\n  IFD0:Make: Kestrova Optics\n\n";
        QTest::newRow("a file-system tag, with all tags")
            << "system:filename" << true
            << counts + "--- File ---\n< System:FileName: kestrel.jpg\n> System:FileName: copy.jpg\n\n";
        QTest::newRow("nothing found: the counts and the status") << "kestrel-nowhere" << true << counts;
    }
    void found() const
    {
        QFETCH(QString, find);
        QFETCH(bool, all_tags);
        QFETCH(QString, expected);
        const std::optional<FileComparison> comparison
            = compare_files(outcome(here + photo + Tags { { "ExifTool:Error", "File format error" } }),
                outcome(there
                    + with(with(with(photo, "EXIF:ExifIFD:ISO", "200"), "XMP:XMP-dc:Title", "Hover at dusk"),
                        "EXIF:ExifIFD:FNumber", "2.8")));
        QVERIFY(comparison);
        // This way the search text is applied while the shown part is built. The second half of
        // the test goes the other way, from flags on the full view, and must arrive at the same
        // result.
        const FileComparison found = shown_comparison(*comparison, all_tags, TagFilter(find));
        QCOMPARE(comparison_text(found, u"other.jpg"), expected);

        // The window holds the rows shown without a text, and its find bar shows just these of them.
        const FileComparison held = shown_comparison(*comparison, all_tags);
        // Gives flags for rows and tags and leaves the held comparison as it is, so the window can
        // show and hide rows without building them anew.
        const ShownRows shown = shown_rows(held, TagFilter(find));
        const std::size_t statuses = held.statuses.size();
        // The flags put the statuses first and the namespaces after them, so namespace n has its
        // flag at statuses + n.
        QCOMPARE(shown.rows.size(), statuses + held.namespaces.size());
        QVERIFY(
            std::all_of(shown.rows.begin(), shown.rows.begin() + qsizetype(statuses), [](bool row) { return row; }));
        FileComparison part { held.statuses, {}, held.counts };
        std::size_t tags = 0;
        for (std::size_t n = 0; n < held.namespaces.size(); ++n) {
            // Added before the hidden namespaces are skipped, because all_tags counts what the
            // view holds and not what the search leaves.
            tags += held.namespaces[n].tags.size();
            if (!shown.rows[statuses + n])
                continue;
            // The reference stays valid while the tags are added, as the next namespace is not
            // appended until the following turn of the loop.
            ComparedNamespace &ns = part.namespaces.emplace_back(ComparedNamespace { held.namespaces[n].text, {} });
            for (std::size_t t = 0; t < held.namespaces[n].tags.size(); ++t)
                if (shown.tags[statuses + n][t])
                    ns.tags.push_back(held.namespaces[n].tags[t]);
        }
        QCOMPARE(part, found);
        QCOMPARE(shown.all_tags, tags);
        // The starting value sets the type of the sum, so it is std::size_t and not int.
        QCOMPARE(shown.shown_tags,
            std::accumulate(found.namespaces.begin(), found.namespaces.end(), std::size_t(0),
                [](std::size_t sum, const ComparedNamespace &ns) { return sum + ns.tags.size(); }));
    }

    // Whole values are compared, so that a difference past the cut counts; with IDs and raw values
    // in the view the lines carry them, as the copies do, and a raw value that differs counts.
    void views_data() const
    {
        QTest::addColumn<TagView>("view");
        QTest::addColumn<QString>("expected");
        // The values differ in their character 251, behind the cut at 200, so the two lines look
        // alike and still count as a difference.
        const QString cut = "< XMP-dc:Description: " + QString(200, 'a')
            + " ... [truncated]\n> XMP-dc:Description: " + QString(200, 'a') + " ... [truncated]\n";
        const QString plain_counts
            = "Compared with other.jpg: 1 different, 0 only in this file, 0 only in the other file\n\n";
        // One more than in the plain view: ColorSpace differs in its raw value alone.
        const QString raw_counts
            = "Compared with other.jpg: 2 different, 0 only in this file, 0 only in the other file\n\n";
        QTest::newRow("plain: a difference past the cut") << TagView {} << plain_counts + "--- XMP ---\n" + cut + "\n";
        QTest::newRow("whole values") << TagView { true, false, false }
                                      << plain_counts + "--- XMP ---\n< XMP-dc:Description: " + QString(250, 'a')
                + "b\n> XMP-dc:Description: " + QString(250, 'a') + "c\n\n";
        // replace() changes the string it is called on, so it works on a copy of the constant. The
        // colon in "XMP-dc:Description" is not followed by a blank, so just the one behind the
        // name is replaced.
        QTest::newRow("IDs") << TagView { false, true, false }
                             << plain_counts + "--- XMP ---\n" + QString(cut).replace(": ", " [description]: ") + "\n";
        // ColorSpace reads "sRGB" in both files, but its raw values are 1 and 65535. That makes
        // the whole tag differ, and each side shows its value line and its line marked '#'.
        QTest::newRow("raw values: one that differs counts") << TagView { false, false, true }
                                                             << raw_counts
                + "--- EXIF ---\n< ExifIFD:ColorSpace: sRGB\n< ExifIFD:ColorSpace#: 1\n> ExifIFD:ColorSpace: "
                  "sRGB\n> ExifIFD:ColorSpace#: 65535\n\n--- XMP ---\n"
                + cut + "\n";
        // Orientation is the same in both and appears because this row shows all tags. Description
        // has no raw value in the reply, so it gets no '#' line.
        QTest::newRow("IDs and raw values, all tags") << TagView { false, true, true }
                                                      << raw_counts
                + "--- EXIF ---\n< ExifIFD:ColorSpace [0xa001]: sRGB\n< ExifIFD:ColorSpace#: 1\n> "
                  "ExifIFD:ColorSpace [0xa001]: sRGB\n> ExifIFD:ColorSpace#: 65535\n  IFD0:Orientation "
                  "[0x0112]: Horizontal (normal)\n  IFD0:Orientation#: 1\n\n--- XMP ---\n"
                + QString(cut).replace(": ", " [description]: ") + "\n";
    }
    void views() const
    {
        QFETCH(TagView, view);
        QFETCH(QString, expected);
        // Builds a reply in the detailed form, where each tag is an object with its ID, its value
        // and perhaps a raw number. The arguments set the two places where the files differ: the
        // raw colour space and the last character of the description.
        const auto file = [](const char *colour_space, char last) {
            return outcome_of_reply(
                "[{\"EXIF:ExifIFD:ColorSpace\":{\"id\":\"0xa001\",\"num\":" + std::string(colour_space)
                    + ",\"val\":\"sRGB\"},\"EXIF:IFD0:Orientation\":{\"id\":\"0x0112\",\"num\":1,\"val\":"
                      "\"Horizontal (normal)\"},\"XMP:XMP-dc:Description\":{\"id\":\"description\",\"val\":\""
                    + std::string(250, 'a') + last + "\"}}]",
                {}, ReplyForm::Detailed);
        };
        // The view is needed at this step already, because raw values change which tags differ and
        // so the counts.
        const std::optional<FileComparison> comparison = compare_files(file("1", 'b'), file("65535", 'c'), view);
        QVERIFY(comparison);
        // True for the last row of the table alone, which is the one that expects Orientation.
        const bool all_tags = view.ids && view.raw_values;
        // There are no statuses here, so place { 0, 0 } below is the first tag of the first
        // namespace.
        QCOMPARE(comparison_text(shown_comparison(*comparison, all_tags), u"other.jpg"), expected);
        // One tag copied alone is its lines there.
        QVERIFY(expected.contains(compared_row_text(shown_comparison(*comparison, all_tags), { 0, 0 }) + '\n'));
    }

    // However the two files' tags interleave, the comparison holds them in the order that one
    // file's rows would give to all of them together.
    void the_order_of_the_union() const
    {
        // Chosen to be hard to sort: names beyond ASCII, namespaces that differ in letter case
        // alone, one that begins like another, an empty one, and keys without any.
        const QStringList names { "EXIF:IFD0:Make", "EXIF:ExifIFD:ISO", "XMP:XMP-dc:\U0001F985", "XMP:XMP-dc:\uFF21",
            "XMP:XMP-dc:z", "XMP:XMP-dc:Ä", "xmp:Title", "XMP:Title", "GPS:GPSLatitude", "FileGPS:x", "Location:City",
            "File:System:FileSize", "Title", "SourceFile", ":Empty", "Ünicode:x", "ünicode:y" };
        for (int round = 0; round < 64; ++round) {
            Tags this_tags, other_tags, both;
            for (qsizetype i = 0; i < names.size(); ++i) {
                // There are 17 names, and 7 shares no factor with 17, so each round visits every
                // name once. The round shifts the start by 3, which changes the order in which the
                // names arrive.
                const qsizetype name = (i * 7 + round * 3) % names.size();
                // In round 0 the first three turns give 0, 5 % 3 = 2 and 10 % 3 = 1: Make goes to
                // this file, XMP:Title to both and :Empty to the other. Later rounds deal the
                // names out differently.
                const int side = (round + static_cast<int>(i) * 5) % 3; // 0 this, 1 other, 2 both
                if (side != 1)
                    this_tags.append({ names[name], "v" });
                if (side != 0)
                    other_tags.append({ names[name], "v" });
            }
            // This file's tags come first and the other's new ones follow, because the order of
            // namespaces such as XMP and xmp depends on which is met first.
            both = this_tags;
            for (const auto &tag : other_tags)
                if (!both.contains(tag))
                    both.append(tag);
            const std::optional<FileComparison> comparison = compare_files(outcome(this_tags), outcome(other_tags));
            QVERIFY(comparison);
            // The comparison is rebuilt as the rows of a single file. All values are "v", so
            // nothing but the names and their order can differ.
            TreeRows compared;
            for (const ComparedNamespace &ns : comparison->namespaces) {
                TopLevelRow &row = compared.emplace_back(TopLevelRow { ns.text, {} });
                for (const ComparedTag &tag : ns.tags)
                    row.children.push_back({ tag.tag, "v" });
            }
            QCOMPARE(compared, outcome(both).rows);
        }
    }

    // Ctrl+C on one row: a namespace's block as the whole text holds it, a tag's lines, a
    // status's text behind its mark.
    void one_row_data() const
    {
        QTest::addColumn<RowPlace>("place");
        QTest::addColumn<QString>("expected");
        // Rows are numbered through the statuses and then the namespaces: 0 and 1 are the two
        // errors, 2 is File, 3 EXIF and 4 XMP. An empty tag means the whole row.
        QTest::newRow("this file's status") << RowPlace { 0, {} } << "Failed to extract metadata: File format error";
        QTest::newRow("the other's status") << RowPlace { 1, {} } << "> Failed to extract metadata: File is empty";
        // A namespace's block ends with a line feed, while the lines of a single tag or status do
        // not.
        QTest::newRow("a namespace") << RowPlace { 3, {} }
                                     << "--- EXIF ---\n< ExifIFD:ISO: 100\n> ExifIFD:ISO: 200\n  IFD0:Make: Kestrova "
                                        "Optics\n";
        QTest::newRow("a tag that differs") << RowPlace { 3, 0 } << "< ExifIFD:ISO: 100\n> ExifIFD:ISO: 200";
        QTest::newRow("a tag in both") << RowPlace { 3, 1 } << "  IFD0:Make: Kestrova Optics";
        // Both lines of the other file's value are marked, just as in the text of the whole
        // comparison.
        QTest::newRow("a tag of several lines")
            << RowPlace { 4, 0 } << "< XMP-dc:Title: Hover\n> XMP-dc:Title: Hover\n> at dusk";
    }
    void one_row() const
    {
        QFETCH(RowPlace, place);
        QFETCH(QString, expected);
        const std::optional<FileComparison> comparison
            = compare_files(outcome(photo + Tags { { "ExifTool:Error", "File format error" } }),
                outcome(with(with(photo, "EXIF:ExifIFD:ISO", "200"), "XMP:XMP-dc:Title", "Hover\nat dusk")
                    + Tags { { "ExifTool:Error", "File is empty" } }));
        QVERIFY(comparison);
        // The places in the table count on all tags being shown. In the default view File would
        // have no tags left and vanish, which would move EXIF from row 3 to row 2.
        const FileComparison shown = shown_comparison(*comparison, true);
        QCOMPARE(compared_row_text(shown, place), expected);
        // Holds for namespaces alone. In the whole text a blank line follows each block, which is
        // the line feed added here. A status stands between dashes there, so its copied text
        // differs.
        if (!place.tag && place.row >= shown.statuses.size())
            QVERIFY(comparison_text(shown, u"x").contains(expected + '\n'));
    }

    void counts_line_data() const
    {
        QTest::addColumn<ComparisonCounts>("counts");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // A count of 0 is printed like any other, so the line has the same form for each
        // comparison.
        QTest::newRow("every number, 0 too") << ComparisonCounts { 24, 0, 5 } << "copy.jpg"
                                             << "Compared with copy.jpg: 24 different, 0 only in this file, 5 only in "
                                                "the other file";
        // A "%1" in the name must not be taken for a placeholder. If the name were put in before
        // the numbers by QString::arg(), one of them would land inside it.
        QTest::newRow("a name as it is given") << ComparisonCounts { 1, 2, 3 } << "../%1 Zoë.jpg"
                                               << "Compared with ../%1 Zoë.jpg: 1 different, 2 only in this file, 3 "
                                                  "only in the other file";
    }
    void counts_line() const
    {
        QFETCH(ComparisonCounts, counts);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Needs the namespace in front, since the test slot of the same name hides the function
        // inside this class.
        QCOMPARE(kestrova::counts_line(counts, name), expected);
        // any() has to say the same as a comparison with counts that are all zero.
        QCOMPARE(counts.any(), counts != ComparisonCounts {});
    }
};

// Runs the tests with a QCoreApplication, as nothing here opens a window.
QTEST_GUILESS_MAIN(TestFileComparison)
#include "test_file_comparison.moc"
