#include "app/bidi_controls.h"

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

} // namespace kestrova
