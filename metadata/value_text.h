#pragma once

#include "metadata/json_reader.h"

#include <QString>

#include <cstddef>
#include <string_view>

namespace kestrova {

inline constexpr std::size_t cut_limit = 200; // code points
inline constexpr std::string_view cut_marker = " ... [truncated]";

// The text the "Value" column shows for a value: a string as it is, or, when longer than
// cut_limit code points, its first cut_limit and cut_marker; any other value in its nested
// form (quoted strings, None, True and False, shortest round-trip doubles), never cut.
// Texts must be valid UTF-8, as the decoder guarantees.
[[nodiscard]] QString value_text(const JsonValue &value);

// A value's display text as value_text gives it, and, where that is cut, the text uncut.
struct DisplayText {
    QString shown;
    QString uncut; // null unless `shown` is cut
};
[[nodiscard]] DisplayText display_text(const JsonValue &value);

} // namespace kestrova
