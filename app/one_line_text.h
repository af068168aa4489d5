#pragma once

#include <QString>

namespace kestrova {

// `text` on one line, with every character that would break it or show as nothing made
// visible: C0 controls and DEL as their signs from Unicode's Control Pictures (a line feed as
// U+240A), C1 controls and the line and paragraph separators as U+FFFD, and the bidirectional
// formatting characters as bidi_controls_shown shows them.
[[nodiscard]] QString one_line_text(QString text);

// `text` as a tooltip shows it, whole and literal: never read as markup, line breaks kept.
[[nodiscard]] QString plain_tooltip(const QString &text);

} // namespace kestrova
