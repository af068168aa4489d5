#pragma once

#include "json_value.h"

#include <string>

namespace kestrova {

// The text the "Value" column shows for a value: a string as it is, anything else in
// its nested form (quoted strings, None, True and False, shortest round-trip doubles).
[[nodiscard]] std::string display_text(const JsonValue &value);

// A double as its shortest round-trip digits: decimal notation with a point from 1e-4 up
// to below 1e16 and for zero, scientific notation otherwise; inf, -inf and nan.
[[nodiscard]] std::string double_text(double value);

} // namespace kestrova
