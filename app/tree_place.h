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

// The place `tree` shows, on top of `held`: the groups that `tree` has take their state from it
// and the others keep theirs, and without a current row the held one stays, so that a file
// without a group or a tag loses it for the next file neither.
[[nodiscard]] TreePlace tree_place(const QTreeWidget &tree, TreePlace held);

// Opens the groups of `place` in `tree` and closes the others; makes its row current, where it
// stood in the view as far as the tree lets it, when `tree` has that row.
void restore_tree_place(QTreeWidget &tree, const TreePlace &place);

} // namespace kestrova
