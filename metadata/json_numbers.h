#pragma once

#include <boost/version.hpp>

#include <string>
#include <string_view>

namespace kestrova {

// The double nearest to a JSON number's text (correctly rounded, whatever the locale); a
// number beyond a double's range is infinity, or zero, of its sign.
[[nodiscard]] double double_from_json_number(std::string_view raw);

// Boost.JSON before 1.83 refuses an exponent beyond INT_MAX with "exponent overflow", though the
// number is valid JSON (infinity or zero); fixed by boostorg/json pull request 892.
#define KESTROVA_TAME_HUGE_EXPONENTS (BOOST_VERSION < 108300)

#if KESTROVA_TAME_HUGE_EXPONENTS
// The text with every exponent of more than nine significant digits written as 999999999,
// zero-padded to its old length, so that positions stay true and the number's value does not
// change: still infinity or zero.
[[nodiscard]] std::string tame_huge_exponents(std::string_view text);
#endif

} // namespace kestrova
