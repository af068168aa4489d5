/*
 * Matches the tags of two extracted files and turns the result into rows and text. compare_files
 * collects the namespaces of both files into one list of pointers to their tag rows, sorts it by
 * ns_sort_key, then merges the two tag lists of each namespace and counts the differences as it
 * goes. The resulting FileComparison holds its own copies of the rows and carries the view it was
 * made with. shown_comparison cuts it down to the tags to show, shown_rows only flags what a
 * filter leaves, and the text functions write whatever comparison they are handed, under the view
 * stored in it.
 */
#include "metadata/file_comparison.h"

#include "metadata/grouping.h"

#include <QHash>

#include <algorithm>
#include <string_view>

namespace kestrova {
namespace {

// A UTF-16 unit's place in code-point order: a surrogate, which stands for a character beyond
// U+FFFF, above every unit of the BMP. QString's own comparison orders units by their numbers,
// which puts U+E000 to U+FFFF after the characters beyond them.
char16_t code_point_rank(char16_t unit)
{
    // The two ranges swap places without overlapping: U+E000 to U+FFFF move down to 0xD800 to
    // 0xF7FF, and surrogates move up to 0xF800 to 0xFFFF. So U+FF01 ranks as 0xF701, below the
    // surrogate 0xD83D, which ranks as 0xF83D.
    if (unit >= 0xE000)
        return static_cast<char16_t>(unit - 0x800);
    return unit >= 0xD800 ? static_cast<char16_t>(unit + 0x2000) : unit;
}

// Subtags in code-point order, as grouping orders their UTF-8: below 0, 0 or above 0.
int compare_code_points(QStringView a, QStringView b)
{
    // The first differing unit decides. Two characters beyond U+FFFF with the same lead surrogate
    // are told apart by their trail surrogates, which are raised by the same amount and so keep
    // their order.
    const auto [in_a, in_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    // A tag that is the beginning of the other sorts before it.
    if (in_a == a.end())
        return in_b == b.end() ? 0 : -1;
    if (in_b == b.end())
        return 1;
    return code_point_rank(in_a->unicode()) < code_point_rank(in_b->unicode()) ? -1 : 1;
}

bool code_point_less(const TagRow *a, const TagRow *b) { return compare_code_points(a->tag, b->tag) < 0; }

// Whether a tag of both files holds the same in each: its whole value, and its ID and raw value as
// the view shows them, so that the lines of either file would say the same.
bool same_value(const TagRow &this_tag, const TagRow &other_tag, const TagView &view)
{
    // An absent text equals only another absent one, not an empty text that is present.
    const auto same
        = [](const QString *a, const QString *b) { return a == nullptr || b == nullptr ? a == b : *a == *b; };
    return this_tag.whole_value() == other_tag.whole_value() && (!view.ids || same(this_tag.id(), other_tag.id()))
        && (!view.raw_values || same(this_tag.raw_value(true), other_tag.raw_value(true)));
}

// A namespace of the union, with its tags from each file.
struct UnionNamespace {
    QString text;
    NamespaceSortKey key;
    // Borrowed pointers into the rows of the two outcomes, which must stay in place until merged
    // has copied the rows.
    std::vector<const TagRow *> this_tags;
    std::vector<const TagRow *> other_tags;
};

// The tags of a file's namespaces, by namespace text, joined to the union in its order.
void join(std::vector<UnionNamespace> &names, QHash<QString, std::size_t> &index, const ExtractionOutcome &file,
    std::vector<const TagRow *> UnionNamespace::*side)
{
    for (const TopLevelRow &row : file.rows) {
        // A row without children is a message, not a namespace; add_statuses deals with those of a
        // failed file.
        if (row.children.empty())
            continue;
        auto entry = index.constFind(row.text);
        if (entry == index.constEnd()) {
            // The index holds positions, not pointers, because names may move its entries as it
            // grows. The size before the push_back is the position the new entry gets.
            entry = index.insert(row.text, names.size());
            const QByteArray utf8 = row.text.toUtf8();
            names.push_back({ row.text, ns_sort_key(std::string_view(utf8.constData(), utf8.size())), {}, {} });
        }
        // Taken only after a possible push_back, which could have invalidated it. A file that
        // repeats a namespace row adds to the same list.
        std::vector<const TagRow *> &tags = names[*entry].*side;
        for (const TagRow &tag : row.children)
            tags.push_back(&tag);
    }
}

// A file's tags in code-point order, as its rows hold them unless they were made otherwise.
void order_tags(std::vector<const TagRow *> &tags)
{
    // The check costs one pass and usually spares the sort; a stable sort keeps equal tags in the
    // file's order.
    if (!std::is_sorted(tags.begin(), tags.end(), code_point_less))
        std::stable_sort(tags.begin(), tags.end(), code_point_less);
}

ComparedTag compared(const TagRow *this_tag, const TagRow *other_tag, bool file_system, const TagView &view)
{
    ComparedTag tag;
    // At least one of the two pointers must be non-null, or this dereferences null.
    tag.tag = (this_tag != nullptr ? this_tag : other_tag)->tag;
    if (this_tag != nullptr)
        tag.this_row = *this_tag;
    if (other_tag != nullptr)
        tag.other_row = *other_tag;
    if (other_tag == nullptr)
        tag.state = TagState::OnlyInThisFile;
    else if (this_tag == nullptr)
        tag.state = TagState::OnlyInOtherFile;
    else
        tag.state = same_value(*this_tag, *other_tag, view) ? TagState::Same : TagState::Different;
    tag.file_system = file_system;
    return tag;
}

void count(ComparisonCounts &counts, const ComparedTag &tag)
{
    // A file-system tag still gets its real state, but must not add to any count.
    if (tag.file_system)
        return;
    switch (tag.state) {
    case TagState::Different:
        ++counts.different;
        break;
    case TagState::OnlyInThisFile:
        ++counts.only_in_this_file;
        break;
    case TagState::OnlyInOtherFile:
        ++counts.only_in_other_file;
        break;
    case TagState::Same:
        break;
    }
}

// Merges the two files' tags of one namespace, each in code-point order.
ComparedNamespace merged(UnionNamespace &ns, ComparisonCounts &counts, const TagView &view)
{
    // The merge below only walks forward, so a list out of order would split a common tag into two
    // one-sided ones.
    order_tags(ns.this_tags);
    order_tags(ns.other_tags);
    // Asked once for each namespace, so that the tags of other namespaces skip the search by name.
    const bool may_hold_file_system_tags = std::any_of(
        file_system_tags.begin(), file_system_tags.end(), [&](const TagKey &key) { return key.ns == ns.text; });
    ComparedNamespace result { ns.text, {} };
    // Each step takes at most one tag from each file, so the result has at least as many tags as
    // the longer list.
    result.tags.reserve(std::max(ns.this_tags.size(), ns.other_tags.size()));
    auto a = ns.this_tags.begin();
    auto b = ns.other_tags.begin();
    // With A and C in this file and B and C in the other, the order is -1, 1, then 0: A only here,
    // B only there, and C taken from both at once.
    while (a != ns.this_tags.end() || b != ns.other_tags.end()) {
        int order = 0;
        if (a == ns.this_tags.end())
            order = 1;
        else if (b == ns.other_tags.end())
            order = -1;
        else
            order = compare_code_points((*a)->tag, (*b)->tag);
        const TagRow *this_tag = order <= 0 ? *a++ : nullptr;
        const TagRow *other_tag = order >= 0 ? *b++ : nullptr;
        const QString &name = (this_tag != nullptr ? this_tag : other_tag)->tag;
        ComparedTag &tag = result.tags.emplace_back(
            compared(this_tag, other_tag, may_hold_file_system_tags && is_file_system_tag(ns.text, name), view));
        count(counts, tag);
    }
    return result;
}

// The error row of a file read in part; nothing for "No metadata found.".
void add_statuses(std::vector<ComparedStatus> &statuses, const ExtractionOutcome &file, ComparedStatus::Side side)
{
    // Rows without children become statuses only for a failed outcome, so a file that merely has
    // no metadata adds none.
    if (file.kind != ExtractionOutcome::Kind::Failed)
        return;
    for (const TopLevelRow &row : file.rows)
        if (row.children.empty())
            statuses.push_back({ side, row.text });
}

constexpr QStringView this_mark = u"< ";
constexpr QStringView other_mark = u"> ";
constexpr QStringView same_mark = u"  ";

// `lines` behind `mark`, each of them, and a line feed.
void append_marked(QString &out, QStringView mark, QStringView lines)
{
    out += mark;
    qsizetype start = 0;
    // Each line feed is copied with its line and followed by the mark, so "a\nb" behind "< "
    // becomes "< a\n< b\n". An empty line still gets its mark.
    for (qsizetype end = lines.indexOf(u'\n'); end >= 0; end = lines.indexOf(u'\n', start)) {
        out += lines.mid(start, end + 1 - start);
        out += mark;
        start = end + 1;
    }
    out += lines.mid(start);
    out += u'\n';
}

void append_tag_lines(QString &out, QStringView mark, const TagRow &tag, const TagView &view)
{
    append_marked(out, mark, tag_lines(tag, view));
}

void append_tag(QString &out, const ComparedTag &tag, const TagView &view)
{
    switch (tag.state) {
    case TagState::Same:
        // Either row would do: same_value has already compared everything that this view prints.
        append_tag_lines(out, same_mark, *tag.this_row, view);
        break;
    case TagState::Different:
        append_tag_lines(out, this_mark, *tag.this_row, view);
        append_tag_lines(out, other_mark, *tag.other_row, view);
        break;
    case TagState::OnlyInThisFile:
        append_tag_lines(out, this_mark, *tag.this_row, view);
        break;
    case TagState::OnlyInOtherFile:
        append_tag_lines(out, other_mark, *tag.other_row, view);
        break;
    }
}

void append_block(QString &out, const ComparedNamespace &ns, const TagView &view)
{
    out += heading_line(ns.text);
    out += u'\n';
    for (const ComparedTag &tag : ns.tags)
        append_tag(out, tag, view);
}

// This file's status stands as in its own text; the other's is marked as its tags are.
QStringView status_mark(const ComparedStatus &status)
{
    return status.side == ComparedStatus::Side::OtherFile ? other_mark : QStringView();
}

} // namespace

bool is_file_system_tag(QStringView ns, QStringView subtag)
{
    return std::any_of(file_system_tags.begin(), file_system_tags.end(),
        [&](const TagKey &key) { return key.ns == ns && key.subtag == subtag; });
}

bool can_compare(const ExtractionOutcome &outcome)
{
    return outcome.kind != ExtractionOutcome::Kind::Failed
        || std::any_of(
            outcome.rows.begin(), outcome.rows.end(), [](const TopLevelRow &row) { return !row.children.empty(); });
}

std::optional<FileComparison> compare_files(
    const ExtractionOutcome &this_file, const ExtractionOutcome &other_file, const TagView &view)
{
    if (!can_compare(this_file) || !can_compare(other_file))
        return std::nullopt;
    FileComparison comparison;
    // The text must be written in the view used for comparing; one that also showed IDs could
    // print tags as the same although their IDs differ.
    comparison.view = view;
    add_statuses(comparison.statuses, this_file, ComparedStatus::Side::ThisFile);
    add_statuses(comparison.statuses, other_file, ComparedStatus::Side::OtherFile);

    std::vector<UnionNamespace> names;
    QHash<QString, std::size_t> index;
    // This file is joined first; with the stable sort below, that puts its namespaces first among
    // equal keys.
    join(names, index, this_file, &UnionNamespace::this_tags);
    join(names, index, other_file, &UnionNamespace::other_tags);
    std::stable_sort(
        names.begin(), names.end(), [](const UnionNamespace &a, const UnionNamespace &b) { return a.key < b.key; });
    comparison.namespaces.reserve(names.size());
    for (UnionNamespace &ns : names)
        comparison.namespaces.push_back(merged(ns, comparison.counts, view));
    return comparison;
}

bool is_shown(const ComparedTag &tag, bool all_tags)
{
    return all_tags || (tag.state != TagState::Same && !tag.file_system);
}

bool matches(const TagFilter &filter, QStringView ns, const ComparedTag &tag)
{
    return (tag.this_row && filter.matches(ns, *tag.this_row)) || (tag.other_row && filter.matches(ns, *tag.other_row));
}

FileComparison shown_comparison(const FileComparison &comparison, bool all_tags, const TagFilter &filter)
{
    FileComparison shown;
    shown.statuses = comparison.statuses;
    shown.counts = comparison.counts;
    shown.view = comparison.view;
    for (const ComparedNamespace &ns : comparison.namespaces) {
        ComparedNamespace part { ns.text, {} };
        for (const ComparedTag &tag : ns.tags)
            if (is_shown(tag, all_tags) && (!filter.is_on() || matches(filter, ns.text, tag)))
                part.tags.push_back(tag);
        // Dropping empty namespaces shifts the positions of later ones, so a RowPlace fits only
        // the comparison it was made for.
        if (!part.tags.empty())
            shown.namespaces.push_back(std::move(part));
    }
    return shown;
}

ShownRows shown_rows(const FileComparison &comparison, const TagFilter &filter)
{
    ShownRows shown;
    const std::size_t rows = comparison.statuses.size() + comparison.namespaces.size();
    shown.rows.reserve(rows);
    shown.tags.reserve(rows);
    for (std::size_t i = 0; i < comparison.statuses.size(); ++i) {
        // A status has no tags, but takes an empty entry so that rows and tags share the same
        // index.
        shown.rows.push_back(true);
        shown.tags.emplace_back();
    }
    for (const ComparedNamespace &ns : comparison.namespaces) {
        std::vector<bool> &tags = shown.tags.emplace_back(ns.tags.size(), true);
        std::size_t shown_here = ns.tags.size();
        if (filter.is_on()) {
            for (std::size_t i = 0; i < ns.tags.size(); ++i) {
                if (!matches(filter, ns.text, ns.tags[i])) {
                    tags[i] = false;
                    --shown_here;
                }
            }
        }
        // Without a filter, this still hides a namespace that holds no tags.
        shown.rows.push_back(shown_here > 0);
        shown.shown_tags += shown_here;
        shown.all_tags += ns.tags.size();
    }
    return shown;
}

QString counts_line(const ComparisonCounts &counts, QStringView other_name)
{
    QString line = QStringLiteral("Compared with ");
    // The name is appended before the numbered part and kept out of arg, so a file name containing
    // "%1" is not taken for a placeholder.
    line += other_name;
    line += QStringLiteral(": %1 different, %2 only in this file, %3 only in the other file")
                .arg(counts.different)
                .arg(counts.only_in_this_file)
                .arg(counts.only_in_other_file);
    return line;
}

QString comparison_text(const FileComparison &comparison, QStringView other_name)
{
    QString text = counts_line(comparison.counts, other_name);
    text += u"\n\n";
    for (const ComparedStatus &status : comparison.statuses)
        append_marked(text, status_mark(status), heading_line(status.text));
    if (!comparison.statuses.empty())
        text += u'\n';
    for (const ComparedNamespace &ns : comparison.namespaces) {
        append_block(text, ns, comparison.view);
        text += u'\n';
    }
    return text;
}

QString compared_row_text(const FileComparison &comparison, RowPlace place)
{
    if (place.row < comparison.statuses.size()) {
        const ComparedStatus &status = comparison.statuses[place.row];
        return status_mark(status).toString() + status.text;
    }
    // With two statuses, row 3 is the namespace at index 1. A row or tag past the end makes at()
    // throw std::out_of_range.
    const ComparedNamespace &ns = comparison.namespaces.at(place.row - comparison.statuses.size());
    QString text;
    if (place.tag) {
        append_tag(text, ns.tags.at(*place.tag), comparison.view);
        // append_marked ends its output with a line feed, so exactly that one character goes. A
        // whole block keeps its own.
        text.chop(1);
    } else {
        append_block(text, ns, comparison.view);
    }
    return text;
}

} // namespace kestrova
