#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova {

struct JsonValue;

// A number written without fraction or exponent. Kept as its decimal digits, since
// ExifTool may write integers far beyond 64 bits; "-0" is stored as "0".
struct JsonInteger {
    std::string digits;
    bool operator==(const JsonInteger &) const = default;
};

using JsonArray = std::vector<JsonValue>;
using JsonMember = std::pair<std::string, JsonValue>;
// Members stay in the order of the text; each key occurs once.
using JsonObject = std::vector<JsonMember>;

// One decoded JSON value. Strings and keys are UTF-8.
struct JsonValue {
    std::variant<std::nullptr_t, bool, JsonInteger, double, std::string, JsonArray, JsonObject> data;

    bool operator==(const JsonValue &) const = default;
};

} // namespace kestrova
