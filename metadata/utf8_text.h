#pragma once

#include <QString>

#include <string_view>

namespace kestrova {

// UTF-8 as a QString, every character kept: QString::fromUtf8 drops a U+FEFF at the start,
// which in metadata is a character of the text like any other.
[[nodiscard]] QString text_from_utf8(std::string_view utf8);

// Whether no byte of the text has its high bit set.
[[nodiscard]] bool is_ascii(std::string_view text);

} // namespace kestrova
