/*
 * Checks the text shown for a JSON value, which follows Python's repr for what is nested: None,
 * True, quoted and escaped strings. A string that is the whole value is shown as it is instead,
 * and is cut when long, while a list is not. `value_text` gives the shown text alone,
 * `display_text` also the whole text of what was cut. The values only view their characters, so a
 * test keeps the string behind them alive until its last comparison.
 */
#include "metadata/value_text.h"

#include <QTest>

using namespace kestrova;

namespace {

// Values view their texts: these helpers take literals only.
JsonValue text(std::string_view s) { return JsonValue { s }; }
// The digits stay text, so a number of 30 digits keeps them all where a 64-bit integer would
// overflow.
JsonValue integer(std::string_view digits) { return JsonValue { JsonInteger { digits } }; }
JsonValue array(std::initializer_list<JsonValue> items) { return JsonValue { JsonArray(items) }; }

} // namespace

Q_DECLARE_METATYPE(kestrova::JsonValue)

class TestValueText : public QObject {
    Q_OBJECT

private slots:
    // The digits are the fewest that read back as the same double. From 0.0001 up to but not
    // including 1e16 they are written out, with `.0` added to a whole number; outside that range
    // an exponent of at least two digits follows, as in `1e-05`.
    void doubles_data() const
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2.0") << 2.0 << "2.0";
        QTest::newRow("0.00001") << 0.00001 << "1e-05";
        QTest::newRow("0.0") << 0.0 << "0.0";
        QTest::newRow("-0.0") << -0.0 << "-0.0";
        QTest::newRow("1e5") << 1e5 << "100000.0";
        QTest::newRow("1e16") << 1e16 << "1e+16";
        QTest::newRow("largest below 1e16") << 9999999999999998.0 << "9999999999999998.0";
        QTest::newRow("0.0001") << 0.0001 << "0.0001";
        QTest::newRow("just below 0.0001") << 0.00009999 << "9.999e-05";
        QTest::newRow("0.00012") << 0.00012 << "0.00012";
        QTest::newRow("smallest subnormal") << 5e-324 << "5e-324";
        QTest::newRow("largest double") << 1.7976931348623157e308 << "1.7976931348623157e+308";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "inf";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "-inf";
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("123456789.123456789") << 123456789.123456789 << "123456789.12345679";
        QTest::newRow("1.5e20") << 1.5e20 << "1.5e+20";
        QTest::newRow("-123.456") << -123.456 << "-123.456";
        // Doubles of this size lie 0.25 apart: the literal is stored as 1234567890123456.75, and
        // `.8` is the shortest ending that leads back to it.
        QTest::newRow("digits past the point near 1e16") << 1234567890123456.7 << "1234567890123456.8";
        QTest::newRow("just past 1e16") << 12345678901234567.0 << "1.2345678901234568e+16";
        QTest::newRow("negative tiny") << -2.5e-10 << "-2.5e-10";
    }
    void doubles() const
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(value_text(JsonValue { JsonDouble { value, {} } }), expected);
    }

    void values_data() const
    {
        QTest::addColumn<JsonValue>("value");
        QTest::addColumn<QString>("expected");
        // At the top level nothing is quoted or escaped; the same characters inside an array would
        // be.
        QTest::newRow("string as it is") << text("it's \"x\"\n\\") << "it's \"x\"\n\\";
        QTest::newRow("integer") << integer("72") << "72";
        QTest::newRow("huge integer") << integer("-123456789012345678901234567890")
                                      << "-123456789012345678901234567890";
        QTest::newRow("true") << JsonValue { true } << "True";
        QTest::newRow("false") << JsonValue { false } << "False";
        QTest::newRow("empty array") << array({}) << "[]";
        QTest::newRow("empty object") << JsonValue { JsonObject {} } << "{}";
        QTest::newRow("strings a and b") << array({ text("a"), text("b") }) << "['a', 'b']";
        QTest::newRow("nested null") << array({ JsonValue { nullptr } }) << "[None]";
        QTest::newRow("object holding null")
            << JsonValue { JsonObject { { "k", JsonValue { nullptr } } } } << "{'k': None}";
        QTest::newRow("mixed kinds") << JsonValue { JsonObject { { "a",
            array({ integer("1"), JsonValue { JsonDouble { 2.5, "2.5" } }, JsonValue { true },
                JsonValue { JsonObject { { "b", array({}) } } } }) } } }
                                     << "{'a': [1, 2.5, True, {'b': []}]}";
        // Single quotes are the rule; double quotes are used when the text has an apostrophe and
        // no double quote, which saves the escape.
        QTest::newRow("apostrophe: double quotes") << array({ text("it's") }) << "[\"it's\"]";
        QTest::newRow("double quote: single quotes") << array({ text("say \"hi\"") }) << "['say \"hi\"']";
        QTest::newRow("both quotes: single, escaped") << array({ text("it's \"x\"") }) << "['it\\'s \"x\"']";
        QTest::newRow("key with apostrophe")
            << JsonValue { JsonObject { { "it's", integer("1") } } } << "{\"it's\": 1}";
        QTest::newRow("backslash") << array({ text("a\\b") }) << "['a\\\\b']";
        // The text is an apostrophe, a backslash and a double quote. Having both quotes, it goes
        // in single ones: the apostrophe and the backslash get a backslash before them, the double
        // quote does not.
        QTest::newRow("backslash in double quotes") << array({ text("'\\\"") }) << "['\\'\\\\\"']";
        QTest::newRow("tab, line feed, carriage return") << array({ text("a\tb\nc\rd") }) << "['a\\tb\\nc\\rd']";
        // The length is given because the text starts with a zero byte, where a C string would
        // end.
        QTest::newRow("other control characters")
            << array({ text(std::string_view("\x00\x01\x1f\x7f", 4)) }) << "['\\x00\\x01\\x1f\\x7f']";
        QTest::newRow("blank stays") << array({ text(" ") }) << "[' ']";
        QTest::newRow("C1 control U+0085") << array({ text("\u0085") }) << "['\\x85']";
        QTest::newRow("no-break space U+00A0") << array({ text("a\u00A0b") }) << "['a\\xa0b']";
        QTest::newRow("soft hyphen U+00AD") << array({ text("\u00AD") }) << "['\\xad']";
        QTest::newRow("printable Latin-1") << array({ text("é ü ×") }) << "['é ü ×']";
        QTest::newRow("line separator U+2028") << array({ text("\u2028") }) << "['\\u2028']";
        QTest::newRow("ideographic space U+3000") << array({ text("\u3000") }) << "['\\u3000']";
        QTest::newRow("unassigned U+0378") << array({ text("\u0378") }) << "['\\u0378']";
        QTest::newRow("private use U+E000") << array({ text("\uE000") }) << "['\\ue000']";
        QTest::newRow("astral emoji") << array({ text("\U0001F600") }) << "['😀']";
        // One escape for the code point, not one for each half of its surrogate pair.
        QTest::newRow("astral format U+E0001") << array({ text("\U000E0001") }) << "['\\U000e0001']";
        QTest::newRow("astral private use") << array({ text("\U000F0000") }) << "['\\U000f0000']";
        QTest::newRow("CJK") << array({ text("東京") }) << "['東京']";
        QTest::newRow("key escaped like a string")
            << JsonValue { JsonObject { { "\n", text("\t") } } } << "{'\\n': '\\t'}";
    }
    void values() const
    {
        QFETCH(JsonValue, value);
        QFETCH(QString, expected);
        QCOMPARE(value_text(value), expected);
    }

    // The limit of 200 counts code points, not UTF-8 bytes or QChars, and the marker comes on top
    // of it.
    void cuts_long_texts_data() const
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString marker = " ... [truncated]";
        QTest::newRow("200 characters stay whole") << QString(200, 'a') << QString(200, 'a');
        QTest::newRow("201 characters cut") << QString(201, 'a') << QString(200, 'a') + marker;
        QTest::newRow("300 two-byte characters") << QString(300, QChar(0xE9)) << QString(200, QChar(0xE9)) + marker;
        // Each emoji takes two QChars, so 250 of them are 500 units; 200 emoji, or 400 units,
        // stay.
        QTest::newRow("astral characters counted once")
            << QString("😀").repeated(250) << QString("😀").repeated(200) + marker;
        QTest::newRow("200 astral characters stay whole") << QString("😀").repeated(200) << QString("😀").repeated(200);
        QTest::newRow("ASCII, then astral characters across the cut")
            << QString(150, 'a') + QString("😀").repeated(100) << QString(150, 'a') + QString("😀").repeated(50) + marker;
        // U+FEFF counts as a character, 1 + 199 = 200; a decoder that takes it for a byte order
        // mark would drop it.
        QTest::newRow("a leading U+FEFF kept")
            << QString(QChar(0xFEFF)) + QString(250, 'b') << QString(QChar(0xFEFF)) + QString(199, 'b') + marker;
    }
    // The display text, and beside it the whole text of what is cut (and only of that).
    void cuts_long_texts() const
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const std::string text = value.toStdString();
        QCOMPARE(value_text(JsonValue { std::string_view(text) }), expected);
        const DisplayText display = display_text(JsonValue { std::string_view(text) });
        QCOMPARE(display.shown, expected);
        QCOMPARE(display.uncut, expected == value ? QString() : value);
        // A null and an empty QString compare equal, so the line above cannot tell them apart;
        // null is what says that nothing was cut.
        QCOMPARE(display.uncut.isNull(), expected == value);
    }

    void never_cuts_other_values() const
    {
        const std::string text(300, 'a');
        const JsonValue list { JsonArray { JsonValue { std::string_view(text) } } };
        // 300 letters, two quotes and two brackets.
        QCOMPARE(value_text(list).size(), 304);
        QCOMPARE(display_text(list).shown, value_text(list));
        QVERIFY(display_text(list).uncut.isNull());
    }
};

QTEST_GUILESS_MAIN(TestValueText)
#include "test_value_text.moc"
