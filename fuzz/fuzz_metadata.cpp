// Fuzz target: the fuzzer's bytes steer a generator of valid ExifTool-like replies
// ("[{...}]") whose keys aim at the grouping rules: the skip list, the dropped exiftool
// namespace in any case, the General namespace, duplicates, first-colon splitting, ranks,
// and case mapping beyond ASCII. Values are of every JSON kind, with strings around the
// cut length. Besides the invariants of invariants.h (the rows against the model) it checks
// what only the generator knows: the decoded values, that doubles read back the same, and that the
// same reply in the detailed form ("-l -H -j", each value in an object with an ID and now and then
// a raw value) gives the same rows, with those beside.
#include "invariants.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kestrova;
using namespace kestrova::fuzz;

const char *const whole_keys[] = { "File:System:FileName", "EXIF:GPS:GPSLatitude", "ExifTool:ExifToolVersion",
    "EXIFTOOL:Warning", "exiftool:Error", "ExifTool", "Directory", "SourceFile", ":Name", ":", "XMP:XMP-dc:Subject",
    "xmp:x", "XMP:x", "FileGPS:a", "\xC4\xB0:a", "i\xCC\x87:a", "i:a", "General:Directory", "directory",
    "Directory:", "File:Directory", "MakerNotes", "PreviewImage", "ExifByteOrder", "JPEGThumbnail", "ThumbnailImage",
    "ExifToolVersion", "FileTypeExtension", "MakerNotes:Canon:x", "General:Make", "Make", "Composite:GPSPosition",
    "QuickTime:Duration", "PNG:ImageWidth", "ExifTool:PLIST:Error", "exifTOOL:a:b:Error", "ExifTool:Error:x" };

// make_key puts a colon and a subtag after an entry of this list, and its last case puts two
// entries before the subtag: "File", "GPS" and "Make" give "File:GPS:Make".
const char *const namespaces[] = {
    "File", "FILE", "file", "Files", "FileGPS", "GPS", "gps", "AGPS", "Location", "MyLongitude", "latitudeX", "EXIF",
    "XMP", "xmp", "Composite", "ExifTool", "EXIFTOOL", "exiftool", "ExifTooL", "Exif\xC4\xB0Tool", "\xC4\xB0",
    "i\xCC\x87", "i", "General", "general", "", " ",
    "\xEF\xBC\xA6\xEF\xBD\x89\xEF\xBD\x8C\xEF\xBD\x85", // full-width "File"
    "\xF0\x9D\x90\x85ile", // mathematical bold F, astral
    "\xEF\xAC\x81le", // the "fi" ligature
    "\xE2\x84\xAA", "k", "\xC5\xBF", "\xCE\xA3", "\xCF\x83", "\xE1\xBA\x9E", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1",
    "\xF0\x90\x90\x80", // Deseret capital long I, whose lower case is also astral
    "G\xE2\x80\x8BPS", // zero-width space inside
};

// Some entries hold colons themselves, so the key gets more of them than make_key adds: "EXIF"
// with "a:b" gives "EXIF:a:b", where a split at the first colon must leave "a:b" whole.
const char *const subtags[] = { "FileName", "GPSLatitude", "Warning", "Subject", "Directory", "a", "A", "x", "", "Make",
    "Name", "\xF0\x9F\x98\x80", "\xEF\xBC\xA1", "XMP-dc:Subject", "a:b", ":", "ExifToolVersion", "\xC4\xB0",
    "i\xCC\x87" };

// Each text must be a valid JSON number, as it goes into the reply unchanged. Many sit at a
// rounding edge: 1.7976931348623158e308 still rounds down to the largest double while
// 1.7976931348623159e308 overflows, and 2.4703282292062327e-324 rounds to zero while the same
// number ending in 8 rounds up to the smallest double above it.
const char *const double_texts[]
    = { "1e400", "-1e400", "1E-400", "-1e-400", "-0.0", "0.0", "-0", "0e0", "-0e-0", "1.5e+10", "1e0000000000000000001",
          "2.5E-0000000000000000000003", "1e99999999999", "-1e-99999999999", "0e99999999999", "0.000e-99999999999",
          "123456789012345678901234.5", "0.1", "1e16", "9999999999999999.0", "1e-5", "0.0001", "4.9e-324",
          "2.4703282292062327e-324", "2.4703282292062328e-324", "2.2250738585072014e-308", "1.7976931348623157e308",
          "1.7976931348623159e308", "1.7976931348623158e308", "5e-324", "12.57", "-73.985656", "0.30000000000000004" };

const char32_t special_code_points[] = { 0x130, 0x307, 0x212A, 0x17F, 0xFB01, 0x1E9E, 0x3A3, 0x3C2, 0x2028, 0x2029,
    0xA0, 0xFF21, 0x1F600, 0x1D11E, 0x10400, 0xFEFF, 0xFFFD, 0xFFFE, 0xFFFF, 0x10FFFF, 0x200B, 0x0, 0x7F, 0x85, 0xAA,
    0x2160, 0x24B6, 0x1F130, U':', U'"', U'\\', U'\'', U'/', U'\n' };

// Code points to UTF-8 through Qt, keeping a leading U+FEFF (QString::fromUcs4 would drop it).
std::string to_utf8(char32_t cp) { return QStringView(QChar::fromUcs4(cp)).toString().toStdString(); }

// Converts one code point at a time through the overload above, so that a U+FEFF at the start of
// the text survives here too.
std::string to_utf8(const std::u32string &text)
{
    std::string out;
    for (const char32_t cp : text)
        out += to_utf8(cp);
    return out;
}

std::u32string to_u32(std::string_view text) { return qstring(text).toStdU32String(); }

template <typename T, std::size_t N> const T &pick(FuzzedDataProvider &in, const T (&list)[N])
{
    // Both ends of the range are included, so N - 1 is the last valid index. Once the bytes have
    // run out the provider returns the lower bound, and the first entry is taken.
    return list[in.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

class ReplyWriter {
public:
    explicit ReplyWriter(FuzzedDataProvider &in)
        : in_(in)
    {
    }

    // The reply text, and the metadata object it must decode to (null if it must not decode).
    std::string text;
    // The same reply in the detailed form: each value but SourceFile's as `val` of an object with an
    // ID, every other one with itself as its raw value too. Its own bytes take none of the input's.
    std::string detailed;
    // make_integer sets it at whatever depth it is called, also for the second array element, and
    // nothing clears it: one over-long integer anywhere means that the whole reply must fail.
    bool refused = false; // holds an integer longer than the decoder accepts
    JsonObject expected; // members in the order written, duplicates and all; texts in texts_

    void write_reply()
    {
        space();
        text += '[';
        space();
        text += '{';
        detailed = "[{";
        const std::size_t entries = in_.ConsumeIntegralInRange<std::size_t>(0, 24);
        for (std::size_t i = 0; i < entries && in_.remaining_bytes() > 0; ++i) {
            if (i != 0)
                text += ',';
            space();
            std::string key = make_key();
            const std::size_t key_start = text.size();
            string_literal(to_u32(key));
            const std::string key_literal = text.substr(key_start);
            space();
            text += ':';
            space();
            const std::size_t value_start = text.size();
            JsonValue value = make_value(0);
            const std::string value_literal = text.substr(value_start);
            detailed += (i == 0 ? "" : ",") + key_literal + ':'
                + (key == "SourceFile" ? value_literal : detailed_tag(i, value_literal));
            expected.push_back({ keep(std::move(key)), std::move(value) });
            space();
        }
        text += '}';
        detailed += "}]";
        // Only the first element counts; a second one must change nothing.
        if (in_.ConsumeIntegralInRange(0, 7) == 0) {
            text += ',';
            space();
            (void)make_value(1);
        }
        space();
        text += ']';
        space();
    }

private:
    FuzzedDataProvider &in_;

    // A tag's object in the detailed form, its parts in either order; the ID a text or a number.
    static std::string detailed_tag(std::size_t index, const std::string &value)
    {
        const std::string id = index % 3 == 0 ? "-" + std::to_string(index) : "\"0x" + std::to_string(index) + "\"";
        const std::string raw = index % 2 == 0 ? ",\"num\":" + value : std::string();
        return index % 4 < 2 ? "{\"desc\":\"d\",\"id\":" + id + raw + ",\"val\":" + value + "}"
                             : "{\"val\":" + value + raw + ",\"id\":" + id + "}";
    }
    std::vector<std::string> keys_;
    std::deque<std::string> texts_; // what the expected values' texts view; a deque never moves them

    // The view stays valid because the string object itself stays put. A short string may hold its
    // characters inside the object, so a container that moved its elements would leave the view
    // dangling.
    std::string_view keep(std::string text) { return texts_.emplace_back(std::move(text)); }

    void space()
    {
        static constexpr char blanks[] = " \t\n\r";
        // The draw less 2 runs from -2 to 2, so three of the five outcomes write nothing, and the
        // others write one or two blanks. The index stops at 3 to keep the array's terminating
        // zero out of the reply.
        for (int n = in_.ConsumeIntegralInRange(0, 4) - 2; n > 0; --n)
            text += blanks[in_.ConsumeIntegralInRange(0, 3)];
    }

    char32_t code_point()
    {
        // The ranges leave out 0xD800 to 0xDFFF: surrogates are not characters by themselves and
        // have no valid UTF-8 form, so no expected text could be given for them. The draws 6 and 7
        // both give printable ASCII.
        switch (in_.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return in_.ConsumeIntegralInRange<char32_t>(0x00, 0x1F);
        case 1:
            return in_.ConsumeIntegralInRange<char32_t>(0x80, 0x24F);
        case 2:
            return in_.ConsumeIntegralInRange<char32_t>(0x250, 0xD7FF);
        case 3:
            return in_.ConsumeIntegralInRange<char32_t>(0xE000, 0xFFFF);
        case 4:
            return in_.ConsumeIntegralInRange<char32_t>(0x10000, 0x10FFFF);
        case 5:
            return pick(in_, special_code_points);
        default:
            return in_.ConsumeIntegralInRange<char32_t>(0x20, 0x7E);
        }
    }

    // Runs of code points, so that a few bytes make a long text.
    std::u32string random_text(std::size_t length)
    {
        std::u32string out;
        while (out.size() < length) {
            const char32_t cp = in_.remaining_bytes() > 0 ? code_point() : U'z';
            // A run is at least 1, so the loop always advances. With no bytes left, a single run
            // of z fills up the rest. The length counts code points, not bytes, and min cuts the
            // last run: at 190 of 200, a run of 40 adds only 10.
            const std::size_t run = in_.remaining_bytes() > 0 ? in_.ConsumeIntegralInRange<std::size_t>(1, 40) : length;
            out.append(std::min(run, length - out.size()), cp);
        }
        return out;
    }

    std::size_t text_length()
    {
        // The first two ranges stay near 200 code points, so that texts just below and just above
        // the cut length come up often; the other two spread wider or keep the text short.
        switch (in_.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return in_.ConsumeIntegralInRange<std::size_t>(190, 220);
        case 1:
            return in_.ConsumeIntegralInRange<std::size_t>(198, 202);
        case 2:
            return in_.ConsumeIntegralInRange<std::size_t>(0, 400);
        default:
            return in_.ConsumeIntegralInRange<std::size_t>(0, 12);
        }
    }

    void hex4(unsigned value, bool upper)
    {
        const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        text += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            text += digits[(value >> shift) & 15];
    }

    // A JSON string literal, each code point raw or escaped as the bytes decide.
    void string_literal(const std::u32string &value)
    {
        const int mode = in_.ConsumeIntegralInRange(0, 3); // raw, all escaped, mixed, mixed upper-case hex
        text += '"';
        for (const char32_t cp : value) {
            // The bool is drawn only in the mixed modes, so the other two spend no input bytes on
            // the choice.
            const bool escape = mode == 1 || ((mode >= 2) && in_.ConsumeBool());
            const bool upper = mode == 3;
            // JSON forbids these two raw inside a string, so the unescaped choice here still means
            // a backslash before the character.
            if (cp == U'"' || cp == U'\\') {
                if (escape)
                    hex4(cp, upper);
                else
                    (text += '\\') += static_cast<char>(cp);
            } else if (cp < 0x20) {
                const char *shorts = "\b\f\n\r\t";
                const char *letters = "bfnrt";
                // Control characters may not stand raw either: those with a short form use it, so
                // a line feed, at index 2 of shorts, becomes \n. Code point 0 must stay out of
                // strchr, which would find the terminating zero at index 5, where letters has only
                // its own terminator.
                const char *at = cp != 0 ? std::strchr(shorts, static_cast<int>(cp)) : nullptr;
                if (at != nullptr && !escape)
                    (text += '\\') += letters[at - shorts];
                else
                    hex4(cp, upper);
            } else if (cp == U'/' && escape) {
                // The slash may stand raw or behind a backslash, and both must decode to the same
                // character.
                text += "\\/";
            } else if (!escape) {
                text += to_utf8(cp);
            } else if (cp < 0x10000) {
                hex4(cp, upper);
            } else {
                // Above 0xFFFF JSON needs a surrogate pair. For 0x1F600 the offset is 0xF600: its
                // upper bits, 0x3D, give 0xD83D, and its lower ten bits, 0x200, give 0xDE00.
                hex4(0xD800 + ((cp - 0x10000) >> 10), upper);
                hex4(0xDC00 + ((cp - 0x10000) & 0x3FF), upper);
            }
        }
        text += '"';
    }

    std::string make_key()
    {
        std::string key;
        switch (in_.ConsumeIntegralInRange(0, 6)) {
        case 0:
            key = pick(in_, whole_keys);
            break;
        case 1:
            key = std::string(pick(in_, namespaces)) + ':' + pick(in_, subtags);
            break;
        case 2: {
            key = to_utf8(random_text(in_.ConsumeIntegralInRange<std::size_t>(0, 6)));
            // Up to two more parts follow, each of which may be empty, so a bare ":" or a key
            // ending in a colon can come out. The random parts may also hold colons of their own.
            for (int colons = in_.ConsumeIntegralInRange(0, 2); colons > 0; --colons)
                key += ':' + to_utf8(random_text(in_.ConsumeIntegralInRange<std::size_t>(0, 6)));
            break;
        }
        case 3:
            key = std::string(pick(in_, namespaces)) + ':'
                + to_utf8(random_text(in_.ConsumeIntegralInRange<std::size_t>(0, 4)));
            break;
        case 4:
            key = pick(in_, subtags);
            break;
        case 5:
            // Repeating an earlier key is what makes duplicates frequent. With no key yet, control
            // falls through to the three-part form.
            if (!keys_.empty()) {
                key = keys_[in_.ConsumeIntegralInRange<std::size_t>(0, keys_.size() - 1)];
                break;
            }
            [[fallthrough]];
        default:
            key = std::string(pick(in_, namespaces)) + ':' + pick(in_, namespaces) + ':' + pick(in_, subtags);
            break;
        }
        // A repeated key is entered again, which makes it likelier to be drawn once more.
        keys_.push_back(key);
        return key;
    }

    JsonValue make_integer()
    {
        std::string digits;
        switch (in_.ConsumeIntegralInRange(0, 5)) {
        case 0:
            digits = std::to_string(in_.ConsumeIntegral<std::int64_t>());
            break;
        case 1:
            digits = in_.ConsumeBool() ? "-0" : "0";
            break;
        case 2:
            digits = std::to_string(in_.ConsumeIntegral<std::uint64_t>());
            break;
        case 3: {
            // Long integers, at and around the decoder's limit.
            const std::size_t length = in_.ConsumeIntegralInRange(0, 3) == 0
                ? in_.ConsumeIntegralInRange<std::size_t>(max_integer_digits - 2, max_integer_digits + 2)
                : in_.ConsumeIntegralInRange<std::size_t>(19, 80);
            // The first digit is 1 to 9, since JSON allows no leading zero. The others are
            // computed from the position and the first digit, so that a long number costs few
            // input bytes: after 1 come 6, 3 and 0.
            const char first = static_cast<char>('1' + in_.ConsumeIntegralInRange(0, 8));
            digits = std::string(1, first);
            while (digits.size() < length)
                digits += static_cast<char>('0' + (digits.size() * 7 + static_cast<std::size_t>(first)) % 10);
            if (in_.ConsumeBool())
                digits.insert(digits.begin(), '-');
            break;
        }
        default:
            digits = std::to_string(in_.ConsumeIntegralInRange(-1000, 100000));
            break;
        }
        text += digits;
        // The sign does not count towards the limit. An integer of exactly max_integer_digits
        // digits must still be accepted, and one digit more must be refused.
        const std::size_t count = digits.size() - (digits.front() == '-' ? 1 : 0);
        if (count > max_integer_digits)
            refused = true;
        // Integers are compared as text, so those beyond 64 bits lose nothing. The one spelling
        // that changes is "-0", which must decode to "0"; that view needs no keep, as a literal
        // lives as long as the program.
        return JsonValue { JsonInteger { digits == "-0" ? std::string_view("0") : keep(std::move(digits)) } };
    }

    JsonValue make_double()
    {
        std::string number;
        if (in_.ConsumeBool()) {
            number = pick(in_, double_texts);
            if (number.find_first_of(".eE") == std::string::npos) {
                text += number; // "-0": an integer after all
                return JsonValue { JsonInteger { "0" } };
            }
        } else {
            if (in_.ConsumeBool())
                number += '-';
            const std::uint64_t whole = in_.ConsumeIntegral<std::uint64_t>() >> in_.ConsumeIntegralInRange(0, 63);
            number += std::to_string(whole);
            const bool fraction = in_.ConsumeBool();
            if (fraction)
                number += '.' + std::to_string(in_.ConsumeIntegral<std::uint32_t>());
            if (!fraction || in_.ConsumeBool()) {
                number += in_.ConsumeBool() ? 'e' : 'E';
                const int sign = in_.ConsumeIntegralInRange(0, 2);
                if (sign != 0)
                    number += sign == 1 ? '+' : '-';
                number.append(in_.ConsumeIntegralInRange<std::size_t>(0, 12), '0');
                number += std::to_string(in_.ConsumeBool()
                        ? in_.ConsumeIntegralInRange<std::uint64_t>(0, 400)
                        : in_.ConsumeIntegral<std::uint64_t>() >> in_.ConsumeIntegralInRange(0, 63));
            }
        }
        text += number;
        return JsonValue { JsonDouble { std::strtod(number.c_str(), nullptr), {} } };
    }

    JsonValue make_value(int depth)
    {
        // From depth 3 on, the kinds 8 to 10 are out of reach, so arrays and objects stop nesting
        // there and the recursion ends.
        const int kind = in_.ConsumeIntegralInRange(0, depth >= 3 ? 7 : 10);
        switch (kind) {
        case 0:
            text += "null";
            return JsonValue { nullptr };
        case 1:
            text += "\"\"";
            return JsonValue { std::string_view() };
        case 2:
            text += "true";
            return JsonValue { true };
        case 3:
            text += "false";
            return JsonValue { false };
        case 4:
            return make_integer();
        case 5:
            return make_double();
        case 6:
        case 7: {
            // The expected text comes from the code points and not from the literal, so raw and
            // escaped spellings are held to the same result.
            const std::u32string value = random_text(text_length());
            string_literal(value);
            return JsonValue { keep(to_utf8(value)) };
        }
        case 8:
        case 9: {
            JsonArray array;
            text += '[';
            const std::size_t size = in_.ConsumeIntegralInRange<std::size_t>(0, 5);
            for (std::size_t i = 0; i < size; ++i) {
                if (i != 0)
                    text += ',';
                space();
                array.push_back(make_value(depth + 1));
                space();
            }
            text += ']';
            return JsonValue { std::move(array) };
        }
        default: {
            JsonObject object;
            text += '{';
            const std::size_t size = in_.ConsumeIntegralInRange<std::size_t>(0, 4);
            for (std::size_t i = 0; i < size; ++i) {
                if (i != 0)
                    text += ',';
                space();
                // Keys of at most three code points make duplicates likely, the empty key among
                // them.
                const std::u32string key = random_text(in_.ConsumeIntegralInRange<std::size_t>(0, 3));
                string_literal(key);
                text += ':';
                JsonValue value = make_value(depth + 1);
                // Duplicate keys: the first place, the last value.
                const std::string_view name = keep(to_utf8(key));
                // Nested objects are merged here, while they are built, as merged handles only the
                // top level.
                auto found
                    = std::find_if(object.begin(), object.end(), [&](const JsonMember &m) { return m.first == name; });
                if (found != object.end())
                    found->second = std::move(value);
                else
                    object.push_back({ name, std::move(value) });
            }
            text += '}';
            return JsonValue { std::move(object) };
        }
        }
    }
};

// The object after merging duplicate keys: each key at its first place, with its last value.
JsonObject merged(const JsonObject &members)
{
    JsonObject out;
    std::map<std::string, std::size_t> index;
    for (const auto &[key, value] : members) {
        // out.size() is read before the member is added, so it is the place the member will take
        // if the key is new. From a:1, b:2, a:3 the third finds place 0 and overwrites its value,
        // which gives a:3, b:2.
        const auto [it, added] = index.try_emplace(std::string(key), out.size());
        if (added)
            out.push_back({ key, value });
        else
            out[it->second].second = value;
    }
    return out;
}

// Plain equality takes 0.0 and -0.0 as the same, so the sign is compared as well. Equal infinities
// pass; a NaN never would, but no JSON number reads as one.
bool same_double(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    ReplyWriter writer(in);
    writer.write_reply();
    const ExtractionOutcome outcome = check_reply(writer.text, {});

    if (writer.refused) {
        require(outcome.kind == ExtractionOutcome::Kind::Failed, "an over-long integer is refused");
        return 0;
    }
    require(outcome.kind == ExtractionOutcome::Kind::Grouped || !outcome.exiftool_error.isEmpty(),
        "a valid reply is grouped, but for ExifTool's own error");
    // (Not with an over-long integer, which may stand in a second element that only the plain form has.)
    check_detailed_reply(writer.detailed, outcome);
    const JsonObject expected = merged(writer.expected);

    // The decoder gives back what was written.
    const JsonDocument decoded = decode_json(writer.text);
    const JsonObject &object = std::get<JsonObject>(std::get<JsonArray>(decoded.root.data).front().data);
    if (object != expected) {
        std::fprintf(stderr, "decoded:  %s\nexpected: %s\n", utf8(value_text(JsonValue { object })).c_str(),
            utf8(value_text(JsonValue { expected })).c_str());
        broken("decoded object as written");
    }

    // A double shows as text that reads back as the same double.
    for (const auto &[key, value] : expected) {
        if (const auto *number = std::get_if<JsonDouble>(&value.data)) {
            const std::string shown = utf8(value_text(value));
            require(same_double(std::strtod(shown.c_str(), nullptr), number->value), "double shown reads back the same",
                QString::fromStdString(shown));
        }
    }
    return 0;
}
