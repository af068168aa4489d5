/*
 * Checks which tags remain when a text filters the rows of metadata. The text is split into words
 * at white space, and a tag stays when every word is found, in either letter case, in one of its
 * texts: the key with its namespace, the value, and the ID or raw value if the view shows them.
 * The same filter feeds `shown_part`, which gives a cut-down copy of the rows, and `shown_rows`,
 * which gives flags and counts for the rows as they are. The row and count tests share the
 * constant `photo`.
 */
#include "metadata/clipboard_text.h"
#include "metadata/tag_filter.h"

#include <QTest>

using namespace kestrova;

Q_DECLARE_METATYPE(kestrova::TreeRows)
Q_DECLARE_METATYPE(kestrova::TagView)

namespace {

// Expected rows refer to these groups by index (`photo[2]` is GPS), and the counts rely on 2 + 3 +
// 2 + 2 = 9 tags, so a change here touches both tables.
const TreeRows photo {
    { "File", { { "FileName", "IMG_0042.jpg" }, { "FileSize", "12 kB" } } },
    { "EXIF", { { "ExifIFD:ISO", "100" }, { "IFD0:Artist", "Zoë Ångström" }, { "ExifIFD:ExposureTime", "1/60" } } },
    { "GPS", { { "GPSLatitude", "52 deg 30' N" }, { "GPSAltitude", "34 m" } } },
    { "MakerNotes", { { "Canon:ISOSpeed", "Auto" }, { "Canon:Lens", "ISO 100 macro" } } },
};

} // namespace

class TestTagFilter : public QObject {
    Q_OBJECT

private slots:
    void words_data() const
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << "" << QStringList {};
        QTest::newRow("white space only") << " \t\n " << QStringList {};
        QTest::newRow("any white space between") << "  iso\t100\nmacro " << QStringList { "iso", "100", "macro" };
        QTest::newRow("non-breaking space too") << "iso\u00a0100" << QStringList { "iso", "100" };
    }
    void words() const
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(TagFilter(text).words(), words);
        // A filter without words counts as off, so blank text and no text mean the same.
        QCOMPARE(TagFilter(text).is_on(), !words.isEmpty());
    }

    void shown_data() const
    {
        QTest::addColumn<TreeRows>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TreeRows>("expected");
        QTest::newRow("no word: every row") << photo << " " << photo;
        QTest::newRow("a namespace: its whole group") << photo << "gps" << TreeRows { { "GPS", photo[2].children } };
        // `iSo` is in the keys of ExifIFD:ISO and Canon:ISOSpeed, and in the value of Canon:Lens,
        // so MakerNotes stays whole.
        QTest::newRow("letter case ignored, in key and value")
            << photo << "iSo"
            << TreeRows { { "EXIF", { { "ExifIFD:ISO", "100" } } }, { "MakerNotes", photo[3].children } };
        QTest::newRow("in the value only") << photo << "KB" << TreeRows { { "File", { { "FileSize", "12 kB" } } } };
        // Canon:ISOSpeed drops out: it has `iso` in its key but no `100` in its value Auto.
        // Canon:Lens has both words in its value.
        QTest::newRow("every word, each in key or value")
            << photo << "iso 100"
            << TreeRows { { "EXIF", { { "ExifIFD:ISO", "100" } } },
                   { "MakerNotes", { { "Canon:Lens", "ISO 100 macro" } } } };
        QTest::newRow("the namespace's colon belongs to the key")
            << photo << "exif:exifIFD:iso" << TreeRows { { "EXIF", { { "ExifIFD:ISO", "100" } } } };
        QTest::newRow("a word spanning key and value matches nothing") << photo << "iso100" << TreeRows {};
        // The text splits into `ISO:` and `100`; the key ends in ISO with no colon after it, so
        // the first word is found nowhere.
        QTest::newRow("key and value are not joined by a space") << photo << "ISO: 100" << TreeRows {};
        QTest::newRow("non-ASCII letters, either case")
            << photo << "ZOË ångSTRÖM" << TreeRows { { "EXIF", { { "IFD0:Artist", "Zoë Ångström" } } } };
        QTest::newRow("nothing matches") << photo << "kestrel" << TreeRows {};
        QTest::newRow("no metadata: its row stays")
            << TreeRows { { "No metadata found.", {} } } << "iso" << TreeRows { { "No metadata found.", {} } };
        // A row without children is a message, not a group, and stays although the word is not in
        // it; the File group has no match and goes.
        QTest::newRow("an error row stays, above the matching tags")
            << TreeRows { { "Failed to extract metadata: File format error", {} }, photo[0], photo[2] } << "altitude"
            << TreeRows { { "Failed to extract metadata: File format error", {} },
                   { "GPS", { { "GPSAltitude", "34 m" } } } };
        QTest::newRow("a status row's own text is not searched") << TreeRows { { "No metadata found.", {} },
            photo[0] } << "metadata" << TreeRows { { "No metadata found.", {} } };
    }
    void shown() const
    {
        QFETCH(TreeRows, rows);
        QFETCH(QString, text);
        QFETCH(TreeRows, expected);
        QCOMPARE(shown_part(rows, TagFilter(text)), expected);
        // Copied as the whole tree is, from the same formatter.
        QCOMPARE(clipboard_text(shown_part(rows, TagFilter(text))), clipboard_text(expected));
    }

    // A value is searched whole and as its cell shows it (a long text cut, a list in its nested
    // form); a tag's ID and raw value only when the view shows them, raw values whole too.
    void the_texts_of_a_tag_data() const
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TagView>("view");
        QTest::addColumn<bool>("matches");
        const TagView plain;
        // In a TagView the second flag shows IDs and the third raw values.
        const TagView ids { false, true, false };
        const TagView raw { false, false, true };
        QTest::newRow("before the cut") << "kestrel" << plain << true;
        // The value has 7 + 300 + 6 = 313 characters and is cut after 200, so `meadow` is only in
        // the uncut text.
        QTest::newRow("after the cut") << "meadow" << plain << true;
        QTest::newRow("the cut's marker") << "[truncated]" << plain << true;
        // Three words after the split: `.`, `...` and `[trunc`; the last is found only in the
        // marker.
        QTest::newRow("the cut and its marker") << ". ... [trunc" << plain << true;
        // The quotes and the comma come from the nested form; the items themselves are plain
        // `hover` and `dive`.
        QTest::newRow("a list's nested form") << "'hover', 'dive'" << plain << true;
        QTest::newRow("a true value") << "true" << plain << true;
        QTest::newRow("an ID, IDs hidden") << "0x0112" << plain << false;
        QTest::newRow("an ID, IDs shown") << "0X0112" << ids << true;
        QTest::newRow("an ID, raw values shown") << "0x0112" << raw << false;
        QTest::newRow("a raw value, raw values hidden") << "11.234619" << ids << false;
        QTest::newRow("a raw value, raw values shown") << "11.234619" << raw << true;
        QTest::newRow("a raw value after its cut") << "dusk" << raw << true;
        QTest::newRow("words in the ID and the raw value, both shown")
            << "0x0112 43.78" << TagView { false, true, true } << true;
        // ID and value are searched apart, so a word cannot begin in one and end in the other.
        QTest::newRow("a word spanning ID and value") << "0x0112Horizontal" << TagView { false, true, true } << false;
    }
    void the_texts_of_a_tag() const
    {
        QFETCH(QString, text);
        QFETCH(TagView, view);
        QFETCH(bool, matches);
        const std::string reply = "[{\"XMP:Description\":{\"id\":\"description\",\"val\":\"kestrel"
            + std::string(300, '.') + "meadow\",\"num\":\"" + std::string(300, ',') + "dusk\"},"
            + "\"XMP:Subject\":{\"id\":\"subject\",\"val\":[\"hover\",\"dive\"]},"
            + "\"XMP:Flag\":{\"id\":\"flag\",\"val\":true},"
            + "\"EXIF:IFD0:Orientation\":{\"id\":\"0x0112\",\"num\":\"43.785594 11.234619\","
            + "\"val\":\"Horizontal (normal)\"}}]";
        const ExtractionOutcome outcome = outcome_of_reply(reply, {}, ReplyForm::Detailed);
        // Without this check, a reply that failed to parse could pass the rows that expect no
        // match.
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::Grouped);
        QCOMPARE(shown_rows(outcome.rows, TagFilter(text, view)).shown_tags > 0, matches);
    }

    // Word by word, the rule answers as Qt's case-insensitive search over the key and the value
    // does, also for the characters that fold to ASCII letters and for words that span the colon.
    void agrees_with_qt_search() const
    {
        // No word here contains white space: the filter would split it in two, while `contains`
        // would look for it whole.
        const QStringList words { "k", "kestrel", "KESTREL", "s", "sun", "iso", "ISO", "ß", "ss", "ǅ", "ǆ", "😀", "é",
            "É", "a:", ":", "e:t", "exif:iso", "EXIF:ISO1", "f:i", "xif:", "Tag:", "iso:ma", "ma" };
        // U+212A (Kelvin sign) folds to k and U+017F (long s) to s, so a search that compares
        // ASCII letters alone would miss them.
        const QStringList texts { "", "Kestrel", "\u212aestrel", "\u017fun", "\u0130SO", "\u0131so", "STRASSE",
            "straße", "Ǆ", "😀 and 😁", "É", "e\u0301", "macro", "k",
            // Longer, so that places are ruled out four at a time, words at every offset.
            "a kestrel hovering over the \u017fun at dawn, ISO 100 macro", "xxxxxxxxxxxxxxxkESTREL",
            "yyyyyyyyyyyyyy\u212a\u212aestreLs and straSSe", "0123456789:ma e:tiso:ma:exif:iso1 😀 \u017f\u017fun" };
        // With the empty namespace the key begins with the colon.
        const QStringList namespaces { "EXIF", "Exif", "Tag", "" };
        for (const QString &word : words)
            for (const QString &ns : namespaces)
                for (const QString &tag : texts)
                    for (const QString &value : texts) {
                        const bool qt = (ns + ':' + tag).contains(word, Qt::CaseInsensitive)
                            || value.contains(word, Qt::CaseInsensitive);
                        // The lists make 24 × 4 × 18 × 18 = 31104 cases; QFAIL returns at the
                        // first difference and names it.
                        if (TagFilter(word).matches(ns, TagRow { tag, value }) != qt)
                            QFAIL(qPrintable(QString("'%1' in '%2:%3' / '%4'").arg(word, ns, tag, value)));
                    }
    }

    void counts_data() const
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::size_t>("shown_tags");
        QTest::addColumn<QList<bool>>("shown_namespaces");
        QTest::newRow("no filter") << "" << std::size_t { 9 } << QList<bool> { true, true, true, true };
        // `iso` leaves ExifIFD:ISO and both Canon tags: 3 tags, in the second and fourth groups.
        QTest::newRow("some") << "iso" << std::size_t { 3 } << QList<bool> { false, true, false, true };
        QTest::newRow("none") << "kestrel" << std::size_t { 0 } << QList<bool> { false, false, false, false };
    }
    void counts() const
    {
        QFETCH(QString, text);
        QFETCH(std::size_t, shown_tags);
        QFETCH(QList<bool>, shown_namespaces);
        const ShownRows shown = shown_rows(photo, TagFilter(text));
        QCOMPARE(shown.shown_tags, shown_tags);
        QCOMPARE(shown.all_tags, std::size_t { 9 });
        QCOMPARE(QList<bool>(shown.rows.begin(), shown.rows.end()), shown_namespaces);
        // `tags` has one entry for each group, hidden groups included.
        QCOMPARE(shown.tags.size(), photo.size());
    }
};

QTEST_APPLESS_MAIN(TestTagFilter)
#include "test_tag_filter.moc"
