#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kestrova {

// UTF-8 as a QString, every character kept: QString::fromUtf8 drops a U+FEFF at the start,
// which in metadata is a character of the text like any other.
[[nodiscard]] QString text_from_utf8(std::string_view utf8);

// Whether no byte of the text has its high bit set.
[[nodiscard]] bool is_ascii(std::string_view text);

// Full Unicode lower-casing of UTF-8 text. Qt's toLower applies the unconditional special
// cases (U+0130 becomes two code points); the one conditional case that holds in every
// language, capital sigma at the end of a word becoming final sigma, it leaves out, so that
// one is done here.
[[nodiscard]] std::string full_lower_case(std::string_view text);

} // namespace kestrova
