#pragma once

#include <QString>

namespace kestrova {

// `text` with each bidirectional formatting character (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069) shown as its code between angle brackets, "⟨U+202E⟩", so that none can
// reorder what is shown after it: a name "holiday\u202Egpj.exe" would read "holidayexe.jpg". The
// code, not an abbreviation such as PDF, which would read as a word.
[[nodiscard]] QString bidi_controls_shown(const QString &text);

} // namespace kestrova
