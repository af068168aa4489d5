#pragma once

#include "metadata/tree_rows.h"

#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace kestrova {

// The words of a find text, each of which a tag row must hold to be shown.
class TagFilter {
public:
    // `text` split at white space; no word means no filter. The view says which of a tag's texts
    // a word may be found in besides its key and its value: its ID and its raw value, when shown.
    explicit TagFilter(QStringView text = {}, const TagView &view = {});

    [[nodiscard]] bool is_on() const { return !words_.isEmpty(); }
    [[nodiscard]] const QStringList &words() const { return words_; }
    [[nodiscard]] const TagView &view() const { return view_; }

    // Whether every word occurs, ignoring letter case as Qt compares, in the tag's key (`ns`, ':',
    // its tag) or in its value, as the cell shows it or whole; with IDs in the view in its ID too,
    // with raw values in its raw value, cut or whole. A word never spans two of these texts.
    [[nodiscard]] bool matches(QStringView ns, const TagRow &tag) const;

private:
    friend struct NamespaceKey;
    QStringList words_;
    std::vector<bool> ascii_; // per word: only ASCII characters
    TagView view_;
};

// Which rows of a tree a filter leaves shown: a tag row when it matches; a namespace when at
// least one of its tags is; a top-level row without tags (the status rows) always.
struct ShownRows {
    std::vector<bool> rows; // per top-level row
    std::vector<std::vector<bool>> tags; // per top-level row, per tag row
    std::size_t shown_tags = 0;
    std::size_t all_tags = 0;
};

[[nodiscard]] ShownRows shown_rows(const TreeRows &rows, const TagFilter &filter);

// The rows that `shown` leaves, in order, as they are copied.
[[nodiscard]] TreeRows shown_part(const TreeRows &rows, const ShownRows &shown);
[[nodiscard]] TreeRows shown_part(const TreeRows &rows, const TagFilter &filter);

} // namespace kestrova
