#pragma once

#include <QSet>
#include <QString>

#include <optional>

class QTreeWidget;

namespace kestrova {

// Where the user stands in a result tree, by name, so that the tree of another file can be put
// the same way: the groups open (by namespace) and the current row (by namespace and tag).
struct TreePlace {
    struct Row {
        QString top; // the namespace, or a status row's text
        std::optional<QString> tag;
    };
    QSet<QString> expanded;
    std::optional<Row> current;
    int current_top = 0; // where the current row stood in the tree's view, in pixels
};

// The groups of `tree` that are expanded, by their namespace.
[[nodiscard]] QSet<QString> expanded_groups(const QTreeWidget &tree);
// Expands the groups of `tree` that `groups` names, and collapses the others.
void expand_only(QTreeWidget &tree, const QSet<QString> &groups);

// `held` with the current row of `tree` and where it stands in the view; without a current row
// the held one stays, so that a file without that group or tag loses it for the next file
// neither. The groups open are left as held: which of them the user opened, not a filter, the
// find bar knows (FindBar::user_expansion).
[[nodiscard]] TreePlace with_current_row(const QTreeWidget &tree, TreePlace held);

// Opens the groups of `place` in `tree` and closes the others; makes its row current, where it
// stood in the view as far as the tree lets it, when `tree` has that row.
void restore_tree_place(QTreeWidget &tree, const TreePlace &place);

} // namespace kestrova
