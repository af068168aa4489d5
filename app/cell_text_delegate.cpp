#include "app/cell_text_delegate.h"

#include "app/bidi_controls.h"
#include "app/one_line_text.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

namespace kestrova {
namespace {

// Whether every line of the cell's (bounded) text fits the width the style gives it.
bool fits_the_cell(const QStyleOptionViewItem &shown, const QWidget *view)
{
    const QStyle *style = view->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &shown, view) + 1;
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, view).width() - 2 * margin;
    const QStringList lines = shown.text.split(QChar::LineSeparator);
    return std::all_of(lines.begin(), lines.end(),
        [&](const QString &line) { return shown.fontMetrics.horizontalAdvance(line) <= width; });
}

} // namespace

QString bounded_text(const QString &text, qsizetype max_characters, int max_lines)
{
    const qsizetype limit = std::min(text.size(), max_characters);
    qsizetype end = 0;
    int lines = 1;
    while (end < limit && !(text[end] == u'\n' && ++lines > max_lines))
        ++end;
    if (end == text.size())
        return text;
    if (end > 0 && text[end - 1].isHighSurrogate()) // never half a character
        --end;
    return text.left(end) + QChar(0x2026);
}

QString CellTextDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.typeId() != QMetaType::QString)
        return QStyledItemDelegate::displayText(value, locale);
    // As the base class does, but on the bounded text only: line feeds become line separators.
    // A bidirectional control is shown, not obeyed: it could reverse the rest of the cell.
    QString shown = bidi_controls_shown(bounded_text(value.toString(), cell_character_limit, cell_line_limit));
    shown.replace(u'\n', QChar::LineSeparator);
    return shown;
}

bool CellTextDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    QString tooltip;
    if (bounded_text(text, cell_character_limit, cell_line_limit) != text || !fits_the_cell(shown, view)) {
        // Metadata is shown as the text it is, never read as markup.
        tooltip = plain_tooltip(bounded_text(text, tooltip_character_limit, tooltip_line_limit));
    }
    QToolTip::showText(event->globalPos(), tooltip, view->viewport(), option.rect);
    event->setAccepted(!tooltip.isEmpty());
    return event->isAccepted();
}

} // namespace kestrova
