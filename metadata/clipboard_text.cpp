#include "clipboard_text.h"

namespace kestrova {
namespace {

void append_heading(QString &out, QStringView text)
{
    out += u"--- ";
    out += text;
    out += u" ---";
}

void append_tag(QString &out, QStringView tag, QStringView value)
{
    out += tag;
    out += u": ";
    out += value;
}

} // namespace

QString heading_line(QStringView text)
{
    QString line;
    append_heading(line, text);
    return line;
}

QString tag_line(QStringView tag, QStringView value)
{
    QString line;
    append_tag(line, tag, value);
    return line;
}

QString clipboard_text(const TreeRows &rows)
{
    qsizetype size = 0;
    for (const TopLevelRow &row : rows) {
        size += row.text.size() + 10;
        for (const TagRow &child : row.children)
            size += child.tag.size() + child.value.size() + 3;
    }
    QString text;
    text.reserve(size);
    // Lines joined by line feeds, the last line of each block empty: each block thus ends
    // in one line feed, except that nothing follows the very last empty line.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i != 0)
            text += u'\n';
        append_heading(text, rows[i].text);
        text += u'\n';
        for (const TagRow &child : rows[i].children) {
            append_tag(text, child.tag, child.value);
            text += u'\n';
        }
    }
    return text;
}

} // namespace kestrova
