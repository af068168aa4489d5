#pragma once

#include <QString>

namespace kestrova {

// The text the window shows of names and values, in its cells, labels and tooltips: what would
// reorder it or break its line shown as signs, never read as markup, and never more of it laid
// out than fits in bounds.

// How much of a cell's text is laid out. A value can be megabytes long (a list of a thousand
// long texts), and laying it all out at every paint and size measurement froze the window.
inline constexpr qsizetype cell_character_limit = 2000;
inline constexpr int cell_line_limit = 5;
// How much of it a tooltip shows, laid out once when the tooltip opens: in characters (code points),
// and in lines, since a thousand short lines would reach far beyond any screen.
inline constexpr qsizetype tooltip_character_limit = 5000;
inline constexpr int tooltip_line_limit = 40;

// `text` cut to at most `max_characters` characters and `max_lines` lines, with an ellipsis where
// it was cut. It reads no more of `text` than that, whatever its length.
[[nodiscard]] QString bounded_text(const QString &text, qsizetype max_characters, int max_lines);

// `text` with each bidirectional formatting character (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069) shown as its code between angle brackets, "⟨U+202E⟩", so that none can
// reorder what is shown after it: a name "holiday\u202Egpj.exe" would read "holidayexe.jpg". The
// code, not an abbreviation such as PDF, which would read as a word.
[[nodiscard]] QString bidi_controls_shown(const QString &text);

// `text` on one line, with every character that would break it or show as nothing made
// visible: C0 controls and DEL as their signs from Unicode's Control Pictures (a line feed as
// U+240A), C1 controls and the line and paragraph separators as U+FFFD, and the bidirectional
// formatting characters as bidi_controls_shown shows them.
[[nodiscard]] QString one_line_text(QString text);

// `text` as a tooltip shows it, whole and literal: never read as markup, line breaks kept.
[[nodiscard]] QString plain_tooltip(const QString &text);

// The tooltip of a cell whose text is `text` (a value whole): as plain_tooltip shows it, wrapped,
// also within a long word, up to tooltip_character_limit characters and tooltip_line_limit lines;
// past them, a last line says how many characters are left and that Copy Value copies them all.
[[nodiscard]] QString value_tooltip(const QString &text);

} // namespace kestrova
