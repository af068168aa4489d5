#pragma once

#include "metadata/json_value.h"

#include <cstddef>
#include <memory>
#include <memory_resource>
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
