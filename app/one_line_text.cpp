/*
 * Replaces characters that would break a line or go unseen, and wraps tooltips in escaped rich
 * text.
 */
#include "app/one_line_text.h"

#include "app/bidi_controls.h"

namespace kestrova {

QString one_line_text(QString text)
{
    for (QChar &c : text) {
        const char16_t code = c.unicode();
        // A tab, 0x09, becomes U+2409: each sign stands at its control's code above U+2400.
        if (code < 0x20)
            c = QChar(0x2400 + code);
        else if (code == 0x7F)
            c = QChar(0x2421);
        else if ((code >= 0x80 && code <= 0x9F) || code == 0x2028 || code == 0x2029)
            c = QChar::ReplacementCharacter;
    }
    return bidi_controls_shown(text);
}

QString plain_tooltip(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace kestrova
