#pragma once

#include <QStyledItemDelegate>

namespace kestrova {

// How much of a cell's text is laid out. A value can be megabytes long (a list of a thousand
// long texts), and laying it all out at every paint and size measurement froze the window.
inline constexpr qsizetype cell_character_limit = 2000;
inline constexpr int cell_line_limit = 5;
// How much of it a tooltip shows, laid out once when the tooltip opens.
inline constexpr qsizetype tooltip_character_limit = 4000;
inline constexpr int tooltip_line_limit = 40;

// `text` cut to at most `max_characters` characters and `max_lines` lines, with an ellipsis where
// it was cut. It reads no more of `text` than that, whatever its length.
[[nodiscard]] QString bounded_text(const QString &text, qsizetype max_characters, int max_lines);

// Paints and measures each cell from its bounded text, and shows the text of a cell that does not
// show it whole (cut, or wider than the cell) in a tooltip. The item keeps its full text.
class CellTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] QString displayText(const QVariant &value, const QLocale &locale) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
};

} // namespace kestrova
