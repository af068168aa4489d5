#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// Full Unicode lower-casing of UTF-8 text. Qt's toLower applies the unconditional special
// cases (U+0130 becomes two code points); the one conditional case that holds in every
// language, capital sigma at the end of a word becoming final sigma, it leaves out, so that
// one is done here.
[[nodiscard]] std::string full_lower_case(std::string_view text);

} // namespace kestrova
