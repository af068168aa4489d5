/*
 * Checks what decode_json makes of a JSON text: the decoded value, or the message of the
 * JsonDecodeError it throws. Accepted texts are mostly compared through picture(), which turns the
 * decoded root into one readable line, while large objects, doubles and the size limits are read
 * straight from the variant in the document. The two limits, on integer digits and on nesting, are
 * tested from both sides: the largest size that passes and one more that fails. Refused texts are
 * compared by their whole message, line and column included, so rewording a message means changing
 * its rows here.
 */
#include "metadata/json_reader.h"
#include "metadata/value_text.h"

#include <QTest>

#include <bit>
#include <charconv>
#include <random>

using namespace kestrova;

namespace {

// The nested form shows kinds apart (72 against 72.0, quoted strings), so it makes a
// readable picture of a decoded value.
QString picture(const JsonValue &value) { return value_text(JsonValue { JsonArray { value } }); }

// Gives a 1 followed by sevens, so digits(4) is "1777". The count must be at least 1, since
// front() needs a character to overwrite.
std::string digits(std::size_t count)
{
    std::string text(count, '7');
    text.front() = '1';
    return text;
}

// All opening brackets, then all closing ones: a depth of 3 gives "[[[]]]".
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

} // namespace

class TestJsonReader : public QObject {
    Q_OBJECT

private slots:
    void decodes_data() const
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks around the value") << QByteArray(" \t\r\n [1, 2] \n") << "[[1, 2]]";
        QTest::newRow("key order as in the text")
            << QByteArray(R"({"b":1,"a":2,"c":3})") << "[{'b': 1, 'a': 2, 'c': 3}]";
        // The second "a" overwrites the value in the first one's place, so 3 stands before b's 2
        // and no third member appears.
        QTest::newRow("duplicate key keeps first place, last value")
            << QByteArray(R"({"a":1,"b":2,"a":3})") << "[{'a': 3, 'b': 2}]";
        QTest::newRow("duplicate key thrice") << QByteArray(R"({"a":1,"a":2,"b":0,"a":3})") << "[{'a': 3, 'b': 0}]";
        QTest::newRow("duplicate empty keys") << QByteArray(R"({"x":1,"":2,"x":3,"":4})") << "[{'x': 3, '': 4}]";
        // Far beyond 64 bits, so the number has to survive digit by digit; going through a double
        // would alter its tail.
        QTest::newRow("30-digit integer")
            << QByteArray("123456789012345678901234567890") << "[123456789012345678901234567890]";
        QTest::newRow("negative 30-digit integer")
            << QByteArray("-123456789012345678901234567890") << "[-123456789012345678901234567890]";
        // An integer has no negative zero, but a double does, so only the next row keeps its sign.
        QTest::newRow("-0 is the integer 0") << QByteArray("-0") << "[0]";
        QTest::newRow("-0.0 stays negative") << QByteArray("-0.0") << "[-0.0]";
        // A fraction or an exponent makes a number a double even when its value is whole: 7.2e1
        // shows as 72.0, not 72.
        QTest::newRow("integer and double apart") << QByteArray("[72, 72.0, 7.2e1]") << "[[72, 72.0, 72.0]]";
        QTest::newRow("1e400 is infinity") << QByteArray("1e400") << "[inf]";
        QTest::newRow("-1e400 is minus infinity") << QByteArray("-1e400") << "[-inf]";
        QTest::newRow("1e-400 is zero") << QByteArray("1e-400") << "[0.0]";
        QTest::newRow("-1e-400 is minus zero") << QByteArray("-1e-400") << "[-0.0]";
        // These exponents do not fit a 32-bit integer. The result must still follow the exponent's
        // sign, infinity for a large one and zero for a small one, with the number's own sign
        // kept.
        QTest::newRow("exponent beyond 32 bits")
            << QByteArray("[1e99999999999, -2E+99999999999, 5e-99999999999]") << "[[inf, -inf, 0.0]]";
        // Many digits but a small value: the exponent is 2, so its length alone must not be taken
        // for an overflow.
        QTest::newRow("long exponent with leading zeros") << QByteArray("1e000000000000000002") << "[100.0]";
        QTest::newRow("tiny mantissa, huge exponent") << QByteArray("0.00001e99999999999") << "[inf]";
        QTest::newRow("escapes and surrogate pair")
            << QByteArray(R"(["\u00e9\t", "\ud83d\ude00"])") << "[['é\\t', '😀']]";
        // The raw literal holds the six characters of the escape and no real NUL, so QByteArray
        // does not end early; the NUL first arises in decoding.
        QTest::newRow("NUL inside a string") << QByteArray(R"("a\u0000b")") << "['a\\x00b']";
        QTest::newRow("escaped key") << QByteArray("{\"a\\\"b\":\"\\/\"}") << "[{'a\"b': '/'}]";
        QTest::newRow("texts beside a huge exponent")
            << QByteArray(R"({"k\t":"v", "n":1e99999999999})") << "[{'k\\t': 'v', 'n': inf}]";
        // The line feed sits between two runs of 5000 letters, so both the part before the escape
        // and the part after it must arrive whole.
        QTest::newRow("escaped text longer than the parser's buffer")
            << "\"" + QByteArray(5000, 'a') + "\\n" + QByteArray(5000, 'b') + "\""
            << "['" + QString(5000, 'a') + "\\n" + QString(5000, 'b') + "']";
        QTest::newRow("literals") << QByteArray("[true,false,null]") << "[[True, False, None]]";
        QTest::newRow("object in an array") << QByteArray(R"([{"k":[{}]}])") << "[[{'k': [{}]}]]";
    }
    void decodes() const
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        // The text and the document are temporaries that last until the comparison ends, so
        // picture() can still read the string views in the root.
        QCOMPARE(picture(decode_json(text.toStdString()).root), expected);
    }

    void keeps_large_objects_ordered_and_merged() const
    {
        // Past a handful of members, duplicates are found through a hash table.
        std::string text = "{";
        for (int i = 0; i < 100; ++i)
            text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        // The repeat turns k5 from an integer into a string. It must land at index 5 and leave the
        // size at 100, not become member 101.
        text += "\"k5\":\"last\"}";
        const JsonDocument document = decode_json(text);
        const auto &object = std::get<JsonObject>(document.root.data);
        QCOMPARE(object.size(), std::size_t { 100 });
        QCOMPARE(object[5].first, std::string_view("k5"));
        QCOMPARE(std::get<std::string_view>(object[5].second.data), std::string_view("last"));
        QCOMPARE(object[99].first, std::string_view("k99"));
    }

    void rounds_doubles_correctly() const
    {
        // The fixed seed gives the same numbers on each run, so a failure can be repeated.
        std::mt19937_64 random(20261215);
        for (int i = 0; i < 20000; ++i) {
            // Random bits rather than a random range, so that tiny, huge and negative values all
            // turn up. Infinities and NaN turn up too, but JSON has no form for them.
            const double value = std::bit_cast<double>(random());
            if (!std::isfinite(value))
                continue;
            char text[64];
            // 16 digits after the point make 17 significant ones, enough to tell any two doubles
            // apart. The exponent is always written, so the text decodes as JsonDouble even for a
            // whole value.
            const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 16).ptr;
            const std::string written(text, end);
            const auto decoded = std::get<JsonDouble>(decode_json(written).root.data).value;
            // Comparing bits also tells -0.0 from 0.0, which == would not.
            if (std::bit_cast<std::uint64_t>(decoded) != std::bit_cast<std::uint64_t>(value))
                QFAIL(qPrintable(QString::fromStdString(written + " did not read back exactly")));
        }
        QCOMPARE(std::get<JsonDouble>(decode_json("123456789.123456789").root.data).value, 123456789.123456789);
        // The smallest positive double and, on the next line, the largest finite one: they must
        // not slip to zero or infinity.
        QCOMPARE(std::get<JsonDouble>(decode_json("5e-324").root.data).value, 5e-324);
        QCOMPARE(std::get<JsonDouble>(decode_json("1.7976931348623157e308").root.data).value, 1.7976931348623157e308);
    }

    void accepts_limits() const
    {
        const std::string longest = digits(max_integer_digits);
        QCOMPARE(std::get<JsonInteger>(decode_json(longest).root.data).digits, std::string_view(longest));
        // The sign does not count towards the limit, so this text is one character longer than the
        // limit and still passes.
        const std::string negative = "-" + longest;
        QCOMPARE(std::get<JsonInteger>(decode_json(negative).root.data).digits, std::string_view(negative));
        QVERIFY(std::holds_alternative<JsonArray>(decode_json(nested_arrays(max_json_depth)).root.data));
    }

    void refuses_data() const
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray("") << "no JSON value in an empty or blank text";
        QTest::newRow("blanks only") << QByteArray(" \t\r\n") << "no JSON value in an empty or blank text";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[]")
                                         << "a byte-order mark before the JSON value at line 1, column 1";
        QTest::newRow("text after the value") << QByteArray("[] x") << "text after the JSON value at line 1, column 4";
        QTest::newRow("second value") << QByteArray("[]\n[]") << "text after the JSON value at line 2, column 1";
        QTest::newRow("trailing comma") << QByteArray("[1,]") << "syntax error at line 1, column 4";
        QTest::newRow("position on a later line") << QByteArray("[\n1,\n  }") << "syntax error at line 3, column 3";
        QTest::newRow("invalid UTF-8") << QByteArray("[\"a\xFF\"]") << "syntax error (byte 0xff) at line 1, column 4";
        // These three bytes would encode U+D800, a surrogate, which UTF-8 does not allow. The
        // error names the first byte of the sequence.
        QTest::newRow("UTF-8 surrogate") << QByteArray("\"\xED\xA0\x80\"")
                                         << "syntax error (byte 0xed) at line 1, column 2";
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xC0\xAF\"") << "syntax error (byte 0xc0) at line 1, column 2";
        QTest::newRow("unescaped control character")
            << QByteArray("\"a\x01\"") << "syntax error (byte 0x01) at line 1, column 3";
        QTest::newRow("unescaped line feed")
            << QByteArray("\"a\nb\"") << "syntax error (byte 0x0a) at line 1, column 3";
        // The text has 7 characters, and the position given is the one just past its end.
        QTest::newRow("cut short") << QByteArray("[{\"a\":1")
                                   << "the text ends before the JSON value does at line 1, column 8";
        QTest::newRow("NaN") << QByteArray("NaN") << "syntax error at line 1, column 1";
        QTest::newRow("Infinity") << QByteArray("[Infinity]") << "syntax error at line 1, column 2";
        QTest::newRow("-Infinity") << QByteArray("-Infinity") << "syntax error at line 1, column 2";
        // The escape fills columns 2 to 7; the error falls on the closing quote, where the second
        // half of the pair had to begin.
        QTest::newRow("lone high surrogate") << QByteArray(R"("\ud800")") << "syntax error at line 1, column 8";
        QTest::newRow("lone low surrogate")
            << QByteArray(R"("\udc00")") << "illegal trailing surrogate at line 1, column 8";
        QTest::newRow("single quotes") << QByteArray("{'a':1}") << "syntax error at line 1, column 2";
        // The 0 is already a complete value, so the 1 counts as text after it.
        QTest::newRow("leading zero") << QByteArray("01") << "text after the JSON value at line 1, column 2";
        // The column is one past the last digit, as the whole number is counted first. The message
        // spells out 4300, so this row must change along with max_integer_digits.
        QTest::newRow("integer too long")
            << QByteArray::fromStdString(digits(max_integer_digits + 1))
            << "integer of 4301 digits, more than the 4300 accepted at line 1, column 4302";
        QTest::newRow("nesting too deep") << QByteArray::fromStdString(nested_arrays(max_json_depth + 1))
                                          << "nesting deeper than 512 levels at line 1, column 513";
        // The brackets are never closed, yet the answer is the depth error at bracket 513 and not
        // a text cut short: reading stops at the limit, however long the input.
        QTest::newRow("very deep nesting")
            << QByteArray(1'000'000, '[') << "nesting deeper than 512 levels at line 1, column 513";
    }
    void refuses() const
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        try {
            (void)decode_json(text.toStdString());
            QFAIL("decoded without failure");
        } catch (const JsonDecodeError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonReader)
#include "test_json_reader.moc"
