#include "metadata/clipboard_text.h"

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

void append_block(QString &out, const TopLevelRow &row)
{
    append_heading(out, row.text);
    out += u'\n';
    for (const TagRow &child : row.children) {
        append_tag(out, child.tag, child.value);
        out += u'\n';
    }
}

qsizetype block_size(const TopLevelRow &row)
{
    qsizetype size = row.text.size() + 9;
    for (const TagRow &child : row.children)
        size += child.tag.size() + child.value.size() + 3;
    return size;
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

QString row_block(const TopLevelRow &row)
{
    QString block;
    block.reserve(block_size(row));
    append_block(block, row);
    return block;
}

QString clipboard_text(const TreeRows &rows)
{
    qsizetype size = 0;
    for (const TopLevelRow &row : rows)
        size += block_size(row) + 1;
    QString text;
    text.reserve(size);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i != 0)
            text += u'\n';
        append_block(text, rows[i]);
    }
    return text;
}

QString row_text(const ExtractionOutcome &outcome, RowPlace place)
{
    const TopLevelRow &row = outcome.rows.at(place.row);
    if (place.tag) {
        const TagRow &tag = row.children.at(*place.tag);
        return tag_line(tag.tag, tag.value);
    }
    return row.children.empty() ? row.text : row_block(row);
}

} // namespace kestrova
