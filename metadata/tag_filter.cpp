#include "metadata/tag_filter.h"

#include "metadata/value_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kestrova {
namespace {

constexpr char16_t no_ascii = 0xffff;

// Each UTF-16 unit as Qt's case-insensitive comparison folds it, where that is an ASCII character;
// no_ascii where it is not. Besides ASCII's capitals only two characters fold to ASCII: the long
// s and the Kelvin sign (a surrogate's code point never does).
constexpr char16_t ascii_fold(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    if (c < 128)
        return c;
    return c == u'\u017f' ? u's' : c == u'\u212a' ? u'k' : no_ascii;
}

constexpr std::uint64_t each_lane = 0x0001000100010001ULL;
constexpr std::uint64_t high_bits = 0x8000800080008000ULL;

// The high bit of each of the four UTF-16 units in `lanes` that is zero, and no other bit.
constexpr std::uint64_t zero_units(std::uint64_t lanes)
{
    constexpr std::uint64_t low_bits = ~high_bits;
    return ~(((lanes & low_bits) + low_bits) | lanes) & high_bits;
}

// The units that fold to one ASCII character without folding them: those that equal it with the
// case bit set, for a letter (only its two cases do), and the one other unit that folds to it (the
// long s, the Kelvin sign); any other character folds to itself alone.
struct FoldedUnit {
    explicit FoldedUnit(char16_t folded)
        : case_bit(folded >= u'a' && folded <= u'z' ? 0x20 : 0)
        , unit(folded)
        , other(folded == u's'     ? u'\u017f'
                  : folded == u'k' ? u'\u212a'
                                   : folded)
    {
    }
    [[nodiscard]] bool matches(char16_t c) const { return (c | case_bit) == unit || c == other; }
    // The high bit of each of four units that matches.
    [[nodiscard]] std::uint64_t matching(std::uint64_t lanes) const
    {
        return zero_units((lanes | case_bit * each_lane) ^ unit * each_lane) | zero_units(lanes ^ other * each_lane);
    }

    char16_t case_bit;
    char16_t unit;
    char16_t other;
};

std::uint64_t four_units_at(const char16_t *units)
{
    std::uint64_t lanes;
    std::memcpy(&lanes, units, sizeof lanes);
    return lanes;
}

// Whether `text` holds `word`, ignoring letter case as Qt's case-insensitive search does. That
// search folds every character through Unicode's tables and took most of the time on a tree of
// 100,000 rows; for an ASCII word the same answer comes from ascii_fold. Four places at a time
// are ruled out where the word's first two characters do not stand, as in most of a long value.
bool holds(QStringView text, QStringView word, bool ascii_word)
{
    if (!ascii_word || word.isEmpty())
        return text.contains(word, Qt::CaseInsensitive);
    const char16_t *chars = text.utf16();
    const char16_t *letters = word.utf16();
    const FoldedUnit first(ascii_fold(letters[0]));
    const bool one_character = word.size() == 1;
    const FoldedUnit second(ascii_fold(letters[one_character ? 0 : 1]));
    const qsizetype last = text.size() - word.size();
    for (qsizetype i = 0; i <= last; ++i) {
        // (With two characters or more, the units from i + 1 to i + 4 lie within the text.)
        if (i + 3 <= last) {
            const std::uint64_t starts = first.matching(four_units_at(chars + i))
                & (one_character ? high_bits : second.matching(four_units_at(chars + i + 1)));
            if (starts == 0) {
                i += 3;
                continue;
            }
        }
        if (!first.matches(chars[i]))
            continue;
        qsizetype j = 1;
        while (j < word.size() && ascii_fold(chars[i + j]) == ascii_fold(letters[j]))
            ++j;
        if (j == word.size())
            return true;
    }
    return false;
}

// Whether a text that may be cut holds `word`, as its cell shows it or uncut (null when not cut).
// The cut text is the start of the uncut one and the marker, so beyond the uncut text only the
// places that take in some of the marker are left to look at.
bool holds(const QString &shown, const QString &uncut, QStringView word, bool ascii_word)
{
    if (uncut.isNull())
        return holds(shown, word, ascii_word);
    if (holds(uncut, word, ascii_word))
        return true;
    const qsizetype tail = std::min(shown.size(), word.size() - 1 + static_cast<qsizetype>(cut_marker.size()));
    return holds(QStringView(shown).last(tail), word, ascii_word);
}

// Whether `word` is in a tag's value or, as `view` shows them, in its ID or its raw value.
bool in_value_texts(const TagRow &tag, const TagView &view, QStringView word, bool ascii_word)
{
    if (!tag.texts)
        return holds(tag.value, word, ascii_word);
    const TagTexts &texts = *tag.texts;
    return holds(tag.value, texts.value_uncut, word, ascii_word)
        || (view.ids && texts.id && holds(*texts.id, word, ascii_word))
        || (view.raw_values && texts.raw_value && holds(*texts.raw_value, texts.raw_value_uncut, word, ascii_word));
}

} // namespace

// A namespace's part of every key, "ns:", matched once for all of its tags: which words it holds
// whole, and for the others the rest that a tag must begin with when the word begins in it.
struct NamespaceKey {
    NamespaceKey(const TagFilter &filter, QStringView ns)
        : filter_(filter)
        , rests_(static_cast<std::size_t>(filter.words_.size()))
        , whole_(static_cast<std::size_t>(filter.words_.size()))
    {
        const QString prefix = ns.toString() + u':';
        for (qsizetype w = 0; w < filter.words_.size(); ++w) {
            const QString &word = filter.words_[w];
            const auto index = static_cast<std::size_t>(w);
            whole_[index] = holds(prefix, word, filter.ascii_[index]);
            // A word that spans the colon begins in the prefix with a part that ends in ':'.
            for (qsizetype end = word.indexOf(u':'); !whole_[index] && end >= 0 && end + 1 < word.size();
                 end = word.indexOf(u':', end + 1))
                if (prefix.endsWith(QStringView(word).left(end + 1), Qt::CaseInsensitive))
                    rests_[index].append(word.mid(end + 1));
        }
    }

    [[nodiscard]] bool matches(const TagRow &tag) const
    {
        for (std::size_t w = 0; w < whole_.size(); ++w) {
            if (whole_[w])
                continue;
            const QString &word = filter_.words_[static_cast<qsizetype>(w)];
            const bool ascii = filter_.ascii_[w];
            if (holds(tag.tag, word, ascii) || in_value_texts(tag, filter_.view_, word, ascii))
                continue;
            if (std::none_of(rests_[w].begin(), rests_[w].end(),
                    [&](const QString &rest) { return tag.tag.startsWith(rest, Qt::CaseInsensitive); }))
                return false;
        }
        return true;
    }

private:
    const TagFilter &filter_;
    std::vector<QStringList> rests_;
    std::vector<bool> whole_;
};

TagFilter::TagFilter(QStringView text, const TagView &view)
    : view_(view)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (space && start >= 0) {
            const QStringView word = text.mid(start, i - start);
            words_.append(word.toString());
            ascii_.push_back(std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 128; }));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
}

bool TagFilter::matches(QStringView ns, const TagRow &tag) const { return NamespaceKey(*this, ns).matches(tag); }

ShownRows shown_rows(const TreeRows &rows, const TagFilter &filter)
{
    ShownRows shown;
    shown.rows.reserve(rows.size());
    shown.tags.reserve(rows.size());
    for (const TopLevelRow &row : rows) {
        std::vector<bool> &tags = shown.tags.emplace_back(row.children.size(), true);
        std::size_t shown_here = row.children.size();
        if (filter.is_on() && !row.children.empty()) {
            const NamespaceKey key(filter, row.text);
            for (std::size_t i = 0; i < row.children.size(); ++i) {
                if (!key.matches(row.children[i])) {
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
