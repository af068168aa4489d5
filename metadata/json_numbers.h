#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// The double nearest to a JSON number's text (correctly rounded, whatever the locale); a
// number beyond a double's range is infinity, or zero, of its sign.
[[nodiscard]] double double_from_json_number(std::string_view raw);

// The text with every exponent of more than nine significant digits written as 999999999,
// zero-padded to its old length, so that positions stay true. Boost's parser refuses such an
// exponent ("exponent overflow"), yet the number is valid JSON, and still infinity or zero.
[[nodiscard]] std::string tame_huge_exponents(std::string_view text);

} // namespace kestrova
