/*
 * Checks how MarkedStream cuts a byte stream into parts, each ended by a line that consists of
 * exactly the marker awaited. Markers go in through expect() before the first feed(), and finished
 * parts come out in that order. One table of streams runs through cut() under different splits,
 * while a second test watches the limit of a part still unfinished.
 */
#include "exiftool/exiftool_session.h"

#include <QTest>

using namespace kestrova;

// The data table keeps its cells as QVariant values, so the element type of Parts is made known to
// the meta-type system.
Q_DECLARE_METATYPE(MarkedStream::Part)
using Parts = QList<MarkedStream::Part>;

namespace {

// Feeds `stream` to a fresh MarkedStream that expects `markers` (each with `limit`) in the
// given pieces, and returns the parts it cut.
Parts cut(const QByteArrayList &markers, qsizetype limit, const QList<QByteArrayView> &pieces)
{
    MarkedStream marked;
    for (const QByteArray &marker : markers)
        marked.expect(marker, limit);
    Parts parts;
    for (const QByteArrayView piece : pieces) {
        marked.feed(piece);
        // One piece can finish several parts, as the whole stream does, or none, as a single byte
        // often does, so the queue is emptied after each feed.
        while (marked.has_part())
            parts.append(marked.take_part());
    }
    return parts;
}

} // namespace

class TestMarkedStream : public QObject {
    Q_OBJECT

private slots:
    // Whatever the pieces a stream arrives in, the same parts come of it: it is fed whole, cut in
    // two at every byte, and byte by byte.
    void cuts_the_same_parts_however_the_stream_is_split_data() const
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<Parts>("parts");
        const qsizetype unlimited = 1 << 20;
        QTest::newRow("two commands") << QByteArray("[1]\n{ready1}\n[2]\n{ready2}\n") << unlimited
                                      << Parts { { "[1]\n" }, { "[2]\n" } };
        QTest::newRow("empty parts") << QByteArray("{ready1}\n{ready2}\n") << unlimited << Parts { {}, {} };
        QTest::newRow("CR LF line ends") << QByteArray("[1]\r\n{ready1}\r\n[2]\r\n{ready2}\r\n") << unlimited
                                         << Parts { { "[1]\r\n" }, { "[2]\r\n" } };
        // Only the third line equals the marker. The two before it stay in the first part, and the
        // second part is empty because {ready2} follows directly.
        QTest::newRow("the marker's text inside a line") << QByteArray("x {ready1}\n{ready1}x\n{ready1}\n{ready2}\n")
                                                         << unlimited << Parts { { "x {ready1}\n{ready1}x\n" }, {} };
        QTest::newRow("a later marker before its turn")
            << QByteArray("{ready2}\n{ready1}\n{ready2}\n") << unlimited << Parts { { "{ready2}\n" }, {} };
        QTest::newRow("the marker without its line end") << QByteArray("[1]\n{ready1}") << unlimited << Parts {};
        // The limit counts per part: the 9 bytes of "abcdefgh\n" are cut to 4 and flagged, while
        // "abc\n" is exactly 4 bytes and stays whole.
        QTest::newRow("beyond the limit, cut") << QByteArray("abcdefgh\n{ready1}\nabc\n{ready2}\n") << qsizetype(4)
                                               << Parts { { "abcd", true }, { "abc\n" } };
        QTest::newRow("up to the limit, whole")
            << QByteArray("abc\n{ready1}\n{ready2}\n") << qsizetype(4) << Parts { { "abc\n" }, {} };
        QTest::newRow("what follows the last expected marker is dropped")
            << QByteArray("[1]\n{ready1}\n{ready2}\n{ready3}\nmore\n") << unlimited << Parts { { "[1]\n" }, {} };
    }
    void cuts_the_same_parts_however_the_stream_is_split() const
    {
        QFETCH(QByteArray, stream);
        QFETCH(qsizetype, limit);
        QFETCH(Parts, parts);
        const QByteArrayList markers { "{ready1}", "{ready2}" };
        QCOMPARE(cut(markers, limit, { stream }), parts);
        // Both ends are included, so the first and last splits also feed an empty piece.
        for (qsizetype at = 0; at <= stream.size(); ++at) {
            const QByteArrayView whole(stream);
            QCOMPARE(cut(markers, limit, { whole.first(at), whole.sliced(at) }), parts);
        }
        QList<QByteArrayView> bytes;
        for (qsizetype at = 0; at < stream.size(); ++at)
            bytes.append(QByteArrayView(stream).sliced(at, 1));
        QCOMPARE(cut(markers, limit, bytes), parts);
    }

    void tells_at_once_when_the_part_being_read_outgrows_its_limit() const
    {
        MarkedStream marked;
        marked.expect("{ready1}", 8);
        marked.feed("12345678");
        QVERIFY(!marked.over_limit());
        // This makes 21 bytes without a line end, more than the limit of 8 and a 9-byte marker
        // line together. The excess must show although no part is finished.
        marked.feed("9012345678901");
        QVERIFY(marked.over_limit());
        QVERIFY(!marked.has_part());
    }
};

QTEST_GUILESS_MAIN(TestMarkedStream)
#include "test_marked_stream.moc"
