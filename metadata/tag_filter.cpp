#include "metadata/tag_filter.h"

namespace kestrova {

TagFilter::TagFilter(QStringView text)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (space && start >= 0) {
            words_.append(text.mid(start, i - start).toString());
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
}

bool TagFilter::matches(QStringView key, QStringView value) const
{
    for (const QString &word : words_)
        if (!key.contains(word, Qt::CaseInsensitive) && !value.contains(word, Qt::CaseInsensitive))
            return false;
    return true;
}

ShownRows shown_rows(const TreeRows &rows, const TagFilter &filter)
{
    ShownRows shown;
    shown.rows.reserve(rows.size());
    shown.tags.reserve(rows.size());
    QString key; // reused: one key at a time, without a new string for each row
    for (const TopLevelRow &row : rows) {
        std::vector<bool> &tags = shown.tags.emplace_back(row.children.size(), true);
        std::size_t shown_here = row.children.size();
        if (filter.is_on()) {
            for (std::size_t i = 0; i < row.children.size(); ++i) {
                key.resize(0);
                key += row.text;
                key += u':';
                key += row.children[i].tag;
                if (!filter.matches(key, row.children[i].value)) {
                    tags[i] = false;
                    --shown_here;
                }
            }
        }
        shown.rows.push_back(row.children.empty() || shown_here > 0);
        shown.shown_tags += shown_here;
        shown.all_tags += row.children.size();
    }
    return shown;
}

TreeRows shown_part(const TreeRows &rows, const ShownRows &shown)
{
    TreeRows part;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!shown.rows[r])
            continue;
        TopLevelRow &row = part.emplace_back(TopLevelRow { rows[r].text, {} });
        for (std::size_t t = 0; t < rows[r].children.size(); ++t)
            if (shown.tags[r][t])
                row.children.push_back(rows[r].children[t]);
    }
    return part;
}

TreeRows shown_part(const TreeRows &rows, const TagFilter &filter)
{
    return filter.is_on() ? shown_part(rows, shown_rows(rows, filter)) : rows;
}

} // namespace kestrova
