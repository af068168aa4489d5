#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

struct JsonValue;
struct JsonMember;

// A number written without fraction or exponent. Kept as its decimal digits, since
// ExifTool may write integers far beyond 64 bits; "-0" is stored as "0".
struct JsonInteger {
    std::string digits;
    bool operator==(const JsonInteger &) const = default;
};

using JsonArray = std::vector<JsonValue>;
// Members stay in the order of the text; each key occurs once.
using JsonObject = std::vector<JsonMember>;

// One decoded JSON value. Strings and keys are UTF-8.
struct JsonValue {
    std::variant<std::nullptr_t, bool, JsonInteger, double, std::string, JsonArray, JsonObject> data;

    // Defined out of line: comparing members needs JsonMember complete.
    friend bool operator==(const JsonValue &a, const JsonValue &b);
};

// A key and its value. A struct of its own rather than std::pair, which some compilers
// insist on completing while JsonValue is still being defined.
struct JsonMember {
    std::string first;
    JsonValue second;
    bool operator==(const JsonMember &) const = default;
};

} // namespace kestrova
