#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

struct JsonValue;
struct JsonMember;

// Texts are views, not copies: a decoded value's texts live in the decoded text itself or in
// its JsonDocument, so a reply of a hundred thousand values costs no allocation per text.

// A number written without fraction or exponent. Kept as its decimal digits, since
// ExifTool may write integers far beyond 64 bits; "-0" is stored as "0".
struct JsonInteger {
    std::string_view digits;
    bool operator==(const JsonInteger &) const = default;
};

// Any other number: its value, and its text as written, by which ExifTool may name a file (a
// SourceFile "1e5"). A huge exponent's text is as the decoder tamed it (see json_numbers.h).
// Two are the same when their values are.
struct JsonDouble {
    double value = 0;
    std::string_view text;
    bool operator==(const JsonDouble &other) const { return value == other.value; }
};

using JsonArray = std::vector<JsonValue>;
// Members stay in the order of the text; each key occurs once.
using JsonObject = std::vector<JsonMember>;

// One decoded JSON value. Strings and keys are UTF-8.
struct JsonValue {
    std::variant<std::nullptr_t, bool, JsonInteger, JsonDouble, std::string_view, JsonArray, JsonObject> data;

    // Defined out of line: comparing members needs JsonMember complete.
    friend bool operator==(const JsonValue &a, const JsonValue &b);
};

// A key and its value. A struct of its own rather than std::pair, which some compilers
// insist on completing while JsonValue is still being defined.
struct JsonMember {
    std::string_view first;
    JsonValue second;
    bool operator==(const JsonMember &) const = default;
};

// Deeper nesting than this is refused, so that nothing that walks a value recurses unbounded.
inline constexpr std::size_t max_json_depth = 512;
// Longer integers are refused, as an integer's text is kept whole.
inline constexpr std::size_t max_integer_digits = 4300;

class JsonDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decoded value. Texts written plainly are views into the decoded text, which must therefore
// outlive the document; the few that are not (written with escapes) live in `storage`.
struct JsonDocument {
    JsonValue root;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> storage;
};

// Decodes `text` as exactly one JSON value with only JSON whitespace around it.
// Throws JsonDecodeError with a one-line description of what is wrong and where.
[[nodiscard]] JsonDocument decode_json(std::string_view text);

} // namespace kestrova
