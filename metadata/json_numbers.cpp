/*
 * Turns a JSON number's text into a double, working out infinity or zero from the digits when
 * from_chars finds the number out of range. That conversion expects one whole, valid JSON number.
 * Where the Boost version calls for it, overlong exponents in a complete JSON text are also
 * shortened in value without moving any byte.
 */
#include "metadata/json_numbers.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kestrova {
namespace {

// from_chars reports a result beyond a double's range without saying at which end; the
// decimal exponent of the first significant digit tells overflow from underflow.
double beyond_range(std::string_view raw)
{
    const bool negative = raw.front() == '-';
    std::size_t i = negative ? 1 : 0;
    // Ends as the power of ten of the first nonzero digit, exponent part aside: 123 gives 2 and
    // 0.001 gives -3.
    long long lead = -1;
    if (raw[i] != '0') {
        while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') {
            ++lead;
            ++i;
        }
    } else {
        i += 1;
        if (i < raw.size() && raw[i] == '.') {
            ++i;
            while (i < raw.size() && raw[i] == '0') {
                --lead;
                ++i;
            }
        }
    }
    const std::size_t e = raw.find_first_of("eE");
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::size_t j = e + 1;
        const bool negative_exponent = raw[j] == '-';
        if (raw[j] == '-' || raw[j] == '+')
            ++j;
        // The cap keeps an exponent of any length from overflowing long long.
        for (; j < raw.size(); ++j)
            exponent = std::min(exponent * 10 + (raw[j] - '0'), 1'000'000'000'000LL);
        if (negative_exponent)
            exponent = -exponent;
    }
    // 0.01e400 gives -2 + 400, so infinity; 1e-400 gives 0 - 400, so zero.
    const double magnitude = lead + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

} // namespace

double double_from_json_number(std::string_view raw)
{
    double value = 0;
    const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
    return error == std::errc::result_out_of_range ? beyond_range(raw) : value;
}

#if KESTROVA_TAME_HUGE_EXPONENTS
std::string tame_huge_exponents(std::string_view text)
{
    std::string out(text);
    bool in_string = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (in_string) {
            // The escaped character is stepped over, so that an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            continue;
        }
        // An exponent's e follows a digit, which leaves the e of true and false alone.
        if ((c != 'e' && c != 'E') || i == 0 || out[i - 1] < '0' || out[i - 1] > '9')
            continue;
        std::size_t first = i + 1;
        if (first < out.size() && (out[first] == '+' || out[first] == '-'))
            ++first;
        std::size_t end = first;
        while (end < out.size() && out[end] >= '0' && out[end] <= '9')
            ++end;
        std::size_t significant = first;
        while (significant < end && out[significant] == '0')
            ++significant;
        // Nine digits fit an int. 1e123456789012 becomes 1e000999999999, of the same length.
        if (end - significant > 9) {
            std::fill(
                out.begin() + static_cast<std::ptrdiff_t>(first), out.begin() + static_cast<std::ptrdiff_t>(end), '0');
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(end - 9),
                out.begin() + static_cast<std::ptrdiff_t>(end), '9');
        }
        i = end - 1;
    }
    return out;
}
#endif

} // namespace kestrova
