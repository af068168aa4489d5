#pragma once

#include "json_value.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace kestrova {

// Deeper nesting than this is refused, so that nothing that walks a value recurses unbounded.
inline constexpr std::size_t max_json_depth = 512;
// Longer integers are refused, as an integer's text is kept whole.
inline constexpr std::size_t max_integer_digits = 4300;

class JsonDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes `text` as exactly one JSON value with only JSON whitespace around it.
// Throws JsonDecodeError with a one-line description of what is wrong and where.
[[nodiscard]] JsonValue decode_json(std::string_view text);

} // namespace kestrova
