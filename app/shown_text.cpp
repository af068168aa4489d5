#include "app/shown_text.h"

#include <QLocale>

#include <algorithm>

namespace kestrova {
namespace {

bool is_bidi_control(QChar c)
{
    const char16_t code = c.unicode();
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E)
        || (code >= 0x2066 && code <= 0x2069);
}

// The length in UTF-16 units of `text`'s first `characters` code points and `lines` lines.
qsizetype bounded_length(const QString &text, qsizetype characters, int lines)
{
    qsizetype end = 0;
    for (qsizetype count = 0; end < text.size() && count < characters; ++count) {
        if (text[end] == u'\n' && --lines == 0)
            break;
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    }
    return end;
}

qsizetype code_points(QStringView text)
{
    return text.size() - std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// `text` with a zero-width space, where a line may break, after every tenth character of each word
// longer than forty: a tooltip breaks its lines at blanks only, and such a word (a hexadecimal
// dump, a long path) made it wider than the screen. Every ten, so that the tooltip's lines fill
// the width it takes (QTextDocument::adjustSize); shorter words are left as they are.
QString breakable(const QString &text)
{
    constexpr qsizetype long_word = 40;
    constexpr qsizetype piece = 10;
    QString out;
    out.reserve(text.size() + text.size() / piece);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (end - at > long_word) {
            for (qsizetype since = 0; at < end; ++at, ++since) {
                if (since >= piece && !text[at].isLowSurrogate()) {
                    out += QChar(0x200B);
                    since = 0;
                }
                out += text[at];
            }
        }
        out += QStringView(text).sliced(at, end - at);
        at = end;
        while (at < text.size() && text[at].isSpace())
            out += text[at++];
    }
    return out;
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

QString value_tooltip(const QString &text)
{
    const qsizetype shown = bounded_length(text, tooltip_character_limit, tooltip_line_limit);
    QString tooltip = breakable(text.left(shown));
    if (shown < text.size()) {
        const QLocale english(QLocale::English);
        tooltip += QStringLiteral("\u2026\n%1 more characters: Copy Value copies them all")
                       .arg(english.toString(static_cast<qulonglong>(code_points(QStringView(text).mid(shown)))));
    }
    return plain_tooltip(tooltip);
}

} // namespace kestrova
