/*
 * Turns a JSON value into display text. Both value_text and display_text first ask whether the
 * value itself is a string: a string is shown bare, and cut_length limits it to cut_limit code
 * points with the marker after them; any other value goes through text_of_other_value and is not
 * cut. Arrays and objects are written by NestedWriter and append_nested calling each other, in a
 * Python-like notation where the strings inside are quoted and escaped. These writers all append
 * UTF-8 to one string, which is decoded once at the end.
 */
#include "metadata/value_text.h"

#include "metadata/utf8_text.h"

#include <QChar>

#include <charconv>
#include <cmath>
#include <string_view>

namespace kestrova {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Writes the lowest `digits` hex digits, zero-padded. Higher digits would be lost, so the caller
// picks a width that fits: 0x200b with 4 gives "200b".
void append_hex(std::string &out, char32_t value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += hex_digits[(value >> shift) & 15];
}

// Takes the shortest digits that read back as the same double and places the point itself. A
// finite value ends up with a point or an exponent, so it stays distinct from an integer.
void append_double(std::string &out, double value)
{
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // The longest result has 24 characters (sign, 17 digits, point, e, sign, three exponent
    // digits), so the conversion cannot run out of room.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    // from_chars accepts no plus sign, so the exponent's sign is skipped here and applied below.
    std::from_chars(scientific.data() + e + 2, scientific.data() + scientific.size(), exponent);
    if (scientific[e + 1] == '-')
        exponent = -exponent;
    if (exponent < -4 || exponent >= 16) {
        // to_chars already writes the shortest digits as d.ddde+XX with two exponent digits at least.
        out += scientific;
        return;
    }
    if (scientific.front() == '-') {
        out += '-';
        scientific.remove_prefix(1);
    }
    // The 'e' is searched for again because removing the minus sign has shifted its position.
    std::string digits;
    for (const char c : scientific.substr(0, scientific.find('e')))
        if (c != '.')
            digits += c;
    const auto count = static_cast<int>(digits.size());
    // 0.00012 is 1.2e-04: "0.", three zeros, "12". 1500 is "15" with exponent 3: two zeros are
    // added, then ".0". 1234.5 is "12345" with exponent 3: the point follows the fourth digit.
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent >= count - 1) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent - (count - 1)), '0');
        out += ".0";
    } else {
        out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        out += '.';
        out.append(digits, static_cast<std::size_t>(exponent + 1));
    }
}

// Reads one code point of (valid) UTF-8 at `i` and advances past it.
char32_t next_code_point(std::string_view s, std::size_t &i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    // The sequence must be complete, as its length is not checked against the end of `s`. For C3
    // A9 the mask leaves 3 of the lead byte, and 3 << 6 | 0x29 is 0xE9.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(length);
    return cp;
}

// The ordinary space would fail here too, but append_quoted has already copied it in a plain run.
// Other spaces, such as U+00A0, do get escaped.
bool is_printable(char32_t cp)
{
    switch (QChar::category(cp)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

// Bytes of multi-byte characters fail this whether char is signed (they are negative) or unsigned
// (they are above 0x7F).
bool is_plain_ascii(char c, char quote) { return c >= 0x20 && c < 0x7F && c != quote && c != '\\'; }

void append_quoted(std::string &out, std::string_view s)
{
    const bool has_single = s.find('\'') != std::string_view::npos;
    const bool has_double = s.find('"') != std::string_view::npos;
    // Double quotes are used only when they save escaping: it's becomes "it's", but a text with
    // both kinds gets single quotes and its single ones are escaped.
    const char quote = has_single && !has_double ? '"' : '\'';
    out.reserve(out.size() + s.size() + 2);
    out += quote;
    for (std::size_t i = 0; i < s.size();) {
        // Runs of printable ASCII, the usual case, go over in one piece.
        std::size_t run = i;
        while (run < s.size() && is_plain_ascii(s[run], quote))
            ++run;
        out.append(s, i, run - i);
        i = run;
        if (i == s.size())
            break;
        const std::size_t start = i;
        const char32_t cp = next_code_point(s, i);
        if (cp == static_cast<char32_t>(quote) || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp < 0x20 || cp == 0x7F) {
            out += "\\x";
            append_hex(out, cp, 2);
        } else if (is_printable(cp)) {
            out.append(s, start, i - start);
        } else if (cp <= 0xFF) {
            out += "\\x";
            append_hex(out, cp, 2);
        } else if (cp <= 0xFFFF) {
            out += "\\u";
            append_hex(out, cp, 4);
        } else {
            out += "\\U";
            append_hex(out, cp, 8);
        }
    }
    out += quote;
}

void append_nested(std::string &out, const JsonValue &value);

struct NestedWriter {
    std::string &out;

    void operator()(std::nullptr_t) const { out += "None"; }
    void operator()(bool b) const { out += b ? "True" : "False"; }
    // The digits are copied as text, so an integer of any size keeps its exact value.
    void operator()(const JsonInteger &integer) const { out += integer.digits; }
    void operator()(const JsonDouble &number) const { append_double(out, number.value); }
    void operator()(std::string_view text) const { append_quoted(out, text); }
    void operator()(const JsonArray &array) const
    {
        out += '[';
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (i != 0)
                out += ", ";
            append_nested(out, array[i]);
        }
        out += ']';
    }
    void operator()(const JsonObject &object) const
    {
        out += '{';
        for (std::size_t i = 0; i < object.size(); ++i) {
            if (i != 0)
                out += ", ";
            append_quoted(out, object[i].first);
            out += ": ";
            append_nested(out, object[i].second);
        }
        out += '}';
    }
};

// Recursion here is bounded by the decoder's depth limit.
void append_nested(std::string &out, const JsonValue &value) { std::visit(NestedWriter { out }, value.data); }

// The length in bytes of the text's first cut_limit code points, or its whole length.
std::size_t cut_length(std::string_view text)
{
    // No more bytes than the limit means no more code points either. A result below text.size() is
    // how callers know that the text is cut.
    if (text.size() <= cut_limit)
        return text.size();
    if (is_ascii(text.substr(0, cut_limit)))
        return cut_limit;
    // With a limit of 3, "aébc" (five bytes) stops at the lead byte of 'c' and gives 4, while
    // "aéb" has more bytes than the limit but is kept whole.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue; // continuation byte: inside the current code point
        if (count == cut_limit)
            return i;
        ++count;
    }
    return text.size();
}

// The number of UTF-16 units of the text's first `length` bytes (whole code points): one for each
// code point, two for one beyond U+FFFF, whose UTF-8 has four bytes.
qsizetype utf16_length(std::string_view text, std::size_t length)
{
    qsizetype units = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Each marker byte becomes one UTF-16 unit, so cut_marker.size() also counts units, as the tag
// filter assumes when it searches the end of a cut text.
void append_cut_marker(QString &text)
{
    text += QLatin1StringView(cut_marker.data(), static_cast<qsizetype>(cut_marker.size()));
}

// Integers and booleans, frequent in metadata, go without building a nested form first.
QString text_of_other_value(const JsonValue &value)
{
    if (const auto *integer = std::get_if<JsonInteger>(&value.data))
        return QString::fromLatin1(integer->digits.data(), static_cast<qsizetype>(integer->digits.size()));
    if (const auto *flag = std::get_if<bool>(&value.data))
        return *flag ? QStringLiteral("True") : QStringLiteral("False");
    // A string reaching this point would come out in quotes, so callers handle strings first.
    std::string nested;
    append_nested(nested, value);
    return text_from_utf8(nested);
}

} // namespace

QString value_text(const JsonValue &value)
{
    if (const auto *text = std::get_if<std::string_view>(&value.data)) {
        const std::size_t length = cut_length(*text);
        if (length == text->size())
            return text_from_utf8(*text);
        QString cut = text_from_utf8(text->substr(0, length));
        append_cut_marker(cut);
        return cut;
    }
    return text_of_other_value(value);
}

DisplayText display_text(const JsonValue &value)
{
    if (const auto *text = std::get_if<std::string_view>(&value.data)) {
        const std::size_t length = cut_length(*text);
        // This keeps a leading U+FEFF, which utf16_length counts as well; were it dropped, the cut
        // below would land one unit too far.
        QString whole = text_from_utf8(*text);
        if (length == text->size())
            return { std::move(whole), {} };
        // The cut from the whole text, which is decoded once.
        const qsizetype kept = length == cut_limit ? qsizetype { cut_limit } : utf16_length(*text, length);
        // A cut length equal to cut_limit means one byte per code point, hence one unit each;
        // otherwise the units are counted, so that no surrogate pair is split.
        QString cut;
        cut.reserve(kept + static_cast<qsizetype>(cut_marker.size()));
        cut += QStringView(whole).first(kept);
        append_cut_marker(cut);
        return { std::move(cut), std::move(whole) };
    }
    return { text_of_other_value(value), {} };
}

} // namespace kestrova
