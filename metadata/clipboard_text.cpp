/*
 * Builds text in two passes: the size functions add up the length that the append functions will
 * write, so one reserve covers the whole string. Blocks are made of a heading and tag lines, and
 * the whole text of blocks, all through the same append helpers, so a copied row reads as it does
 * in the full text.
 */
#include "metadata/clipboard_text.h"

namespace kestrova {
namespace {

void append_heading(QString &out, QStringView text)
{
    out += u"--- ";
    out += text;
    out += u" ---";
}

void append_tag(QString &out, const TagRow &tag, const TagView &view)
{
    out += tag.tag;
    if (const QString *id = view.ids ? tag.id() : nullptr) {
        out += u" [";
        out += *id;
        out += u']';
    }
    out += u": ";
    out += tag.shown_value(view.whole_values);
    if (!view.raw_values)
        return;
    if (const QString *raw = tag.raw_value(view.whole_values)) {
        out += u'\n';
        out += tag.tag;
        out += u"#: ";
        out += *raw;
    }
}

qsizetype tag_size(const TagRow &tag, const TagView &view)
{
    qsizetype size = tag.tag.size() + tag.shown_value(view.whole_values).size() + 2;
    if (!tag.texts)
        return size;
    if (const QString *id = view.ids ? tag.id() : nullptr)
        size += id->size() + 3;
    if (const QString *raw = view.raw_values ? tag.raw_value(view.whole_values) : nullptr)
        size += tag.tag.size() + raw->size() + 4;
    return size;
}

void append_block(QString &out, const TopLevelRow &row, const TagView &view)
{
    append_heading(out, row.text);
    out += u'\n';
    for (const TagRow &child : row.children) {
        append_tag(out, child, view);
        out += u'\n';
    }
}

qsizetype block_size(const TopLevelRow &row, const TagView &view)
{
    // The 9 is "--- " and " ---" around the text, plus the line feed.
    qsizetype size = row.text.size() + 9;
    for (const TagRow &child : row.children)
        size += tag_size(child, view) + 1;
    return size;
}

} // namespace

QString heading_line(QStringView text)
{
    QString line;
    append_heading(line, text);
    return line;
}

QString tag_lines(const TagRow &tag, const TagView &view)
{
    QString lines;
    lines.reserve(tag_size(tag, view));
    append_tag(lines, tag, view);
    return lines;
}

QString row_block(const TopLevelRow &row, const TagView &view)
{
    QString block;
    block.reserve(block_size(row, view));
    append_block(block, row, view);
    return block;
}

QString clipboard_text(const TreeRows &rows, const TagView &view)
{
    // Counts one line feed per row, one more than the separators need; this only sets capacity,
    // not length.
    qsizetype size = 0;
    for (const TopLevelRow &row : rows)
        size += block_size(row, view) + 1;
    QString text;
    text.reserve(size);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i != 0)
            text += u'\n';
        append_block(text, rows[i], view);
    }
    return text;
}

QString row_text(const ExtractionOutcome &outcome, RowPlace place, const TagView &view)
{
    // `at` throws for a place outside these rows, so a place must come from the same outcome.
    const TopLevelRow &row = outcome.rows.at(place.row);
    // Tests whether a tag index is present, not its value: index 0 is the first tag.
    if (place.tag)
        return tag_lines(row.children.at(*place.tag), view);
    return row.children.empty() ? row.text : row_block(row, view);
}

} // namespace kestrova
