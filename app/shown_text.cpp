#include "app/shown_text.h"

#include <algorithm>

namespace kestrova {
namespace {

bool is_bidi_control(QChar c)
{
    const char16_t code = c.unicode();
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

QString bounded_text(const QString &text, qsizetype max_characters, int max_lines)
{
    const qsizetype limit = std::min(text.size(), max_characters);
    qsizetype end = 0;
    int lines = 1;
    while (end < limit && !(text[end] == u'\n' && ++lines > max_lines))
        ++end;
    if (end == text.size())
        return text;
    if (end > 0 && text[end - 1].isHighSurrogate()) // never half a character
        --end;
    return text.left(end) + QChar(0x2026);
}

QString bidi_controls_shown(const QString &text)
{
    // Cells are painted from this at every repaint: text without any is handed back as it is.
    if (std::none_of(text.begin(), text.end(), is_bidi_control))
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!is_bidi_control(c)) {
            shown += c;
            continue;
        }
        shown += u"\u27E8U+";
        shown += QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
        shown += u'\u27E9';
    }
    return shown;
}

QString one_line_text(QString text)
{
    for (QChar &c : text) {
        const char16_t code = c.unicode();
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
