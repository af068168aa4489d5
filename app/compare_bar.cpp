#include "app/compare_bar.h"

#include "app/notification_label.h"
#include "app/result_tree.h"
#include "app/shown_text.h"
#include "app/window_extraction.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>

#include <utility>

namespace kestrova {
namespace {

const QString all_tags_description
    = QStringLiteral("Also shows the tags that are the same, and where each file lies and when it was touched");

// Why a file that could not be read failed: its error row without the prefix all such rows share.
QString reason_of(const ExtractionOutcome &outcome)
{
    const QString row = outcome.rows.empty() ? QString() : outcome.rows.front().text;
    return row.startsWith(failure_prefix) ? row.mid(failure_prefix.size()) : row;
}

// Whether a key is `key` with no modifier but the keypad's.
bool is_key(const QKeyEvent &event, int key)
{
    return event.key() == key && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

CompareBar::CompareBar(QTreeWidget *tree, const QWidget &find_bar, const TagView &view, std::function<void()> refilled,
    std::function<void()> end)
    : tree_(tree)
    , find_bar_(find_bar)
    , view_(view)
    , refilled_(std::move(refilled))
    , end_(std::move(end))
{
    setObjectName(QStringLiteral("compare_bar"));
    counts_ = new NotificationLabel;
    counts_->setObjectName(QStringLiteral("compare_counts"));
    // A long name neither widens the fixed window nor wraps.
    counts_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    all_tags_ = new QToolButton;
    all_tags_->setObjectName(QStringLiteral("compare_all_tags"));
    all_tags_->setText(QStringLiteral("Show All Tags"));
    all_tags_->setCheckable(true);
    all_tags_->setToolTip(all_tags_description);
    all_tags_->setAccessibleDescription(all_tags_description);
    connect(all_tags_, &QToolButton::toggled, this, &CompareBar::show_all_tags);

    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("compare_close"));
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(QStringLiteral("End the comparison (Escape)"));
    close->setAccessibleName(QStringLiteral("End comparison"));
    connect(close, &QToolButton::clicked, this, [this] { end_(); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(counts_, 1);
    layout->addWidget(all_tags_);
    layout->addWidget(close);
    setHidden(true);
    tree_->installEventFilter(this);
}

void CompareBar::start(const FilePath &other_path, ExtractionOutcome other)
{
    other_path_ = other_path;
    other_ = std::move(other);
    on_ = true;
    {
        const QSignalBlocker quiet(all_tags_);
        all_tags_->setChecked(false);
    }
    show();
}

bool CompareBar::compare(const FilePath &path, const ExtractionOutcome &rows)
{
    comparison_ = compare_files(rows, other_, view_);
    const QString name = one_line_text(other_path_.file_name().text());
    all_tags_->setEnabled(comparison_.has_value());
    counts_->setToolTip(plain_tooltip(other_path_.text()));
    show_columns(comparison_.has_value(), path);
    if (!comparison_) {
        shown_ = {};
        const bool other_failed = !can_compare(other_);
        announce(QStringLiteral("Comparison with %1 failed: %2 could not be read (%3)")
                     .arg(name, other_failed ? QStringLiteral("the other file") : QStringLiteral("this file"),
                         one_line_text(reason_of(other_failed ? other_ : rows))));
        return false;
    }
    shown_ = shown_comparison(*comparison_, all_tags_->isChecked());
    fill_tree();
    announce(counts_line(comparison_->counts, name));
    return true;
}

void CompareBar::replace_reference(ExtractionOutcome other) { other_ = std::move(other); }

void CompareBar::stop()
{
    if (!on_)
        return;
    on_ = false;
    other_path_ = {};
    other_ = {};
    comparison_.reset();
    shown_ = {};
    show_columns(false, {});
    hide();
}

QString CompareBar::text(const TagFilter &filter) const
{
    if (!comparison_)
        return {};
    return comparison_text(
        filter.is_on() ? shown_comparison(*comparison_, all_tags_->isChecked(), filter) : shown_, other_path_.text());
}

std::optional<CellValue> CompareBar::value(RowPlace place, int column) const
{
    if (!comparison_ || !place.tag || place.row < shown_.statuses.size())
        return std::nullopt;
    const ComparedNamespace &ns = shown_.namespaces.at(place.row - shown_.statuses.size());
    return compared_cell_value(ns.text, ns.tags.at(*place.tag), cell_of(*tree_, column));
}

void CompareBar::show_all_tags()
{
    // Pressed by a screen reader while ExifTool works on the next file, it stays as it was.
    if (is_reading(*window())) {
        const QSignalBlocker quiet(all_tags_);
        all_tags_->toggle();
        return;
    }
    if (!comparison_)
        return;
    // The user stays where they stood: the current row, and the groups they closed stay closed.
    TreePlace place = with_current_row(*tree_, {});
    QSet<QString> closed;
    for (int r = 0; r < tree_->topLevelItemCount(); ++r)
        if (const QTreeWidgetItem *group = tree_->topLevelItem(r); group->childCount() > 0 && !group->isExpanded())
            closed.insert(group->text(0));
    shown_ = shown_comparison(*comparison_, all_tags_->isChecked());
    fill_tree();
    for (int r = 0; r < tree_->topLevelItemCount(); ++r)
        if (const QString group = tree_->topLevelItem(r)->text(0); !closed.contains(group))
            place.expanded.insert(group);
    restore_tree_place(*tree_, place);
    refilled_();
}

void CompareBar::fill_tree()
{
    // All rows go in at once with painting held back, so no half-filled tree is shown.
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    tree_->addTopLevelItems(compared_items(shown_));
    span_status_rows(*tree_);
    tree_->setUpdatesEnabled(true);
}

void CompareBar::show_columns(bool compared, const FilePath &this_path)
{
    if (!compared) {
        // The compared rows go with their columns.
        for (int column = 0; column < tree_->columnCount(); ++column)
            if (cell_of(*tree_, column) == TagCell::OtherValue)
                tree_->clear();
        set_tag_cells(*tree_, tag_cells(view_, false));
        return;
    }
    set_tag_cells(*tree_, tag_cells(view_, true));
    QTreeWidgetItem *header = tree_->headerItem();
    for (int column = 0; column < tree_->columnCount(); ++column) {
        const TagCell cell = cell_of(*tree_, column);
        if (cell == TagCell::Value || cell == TagCell::RawValue)
            header->setToolTip(column, plain_tooltip(this_path.text()));
        else if (cell == TagCell::OtherValue || cell == TagCell::OtherRawValue)
            header->setToolTip(column, plain_tooltip(other_path_.text()));
    }
}

void CompareBar::announce(const QString &text)
{
    // Shown again each time, so that a screen reader hears it again.
    counts_->setText(text);
    counts_->hide();
    counts_->show();
}

bool CompareBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tree_ || event->type() != QEvent::KeyPress || !on_)
        return QWidget::eventFilter(watched, event);
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (is_key(key, Qt::Key_Escape) && find_bar_.isHidden()) {
        end_();
        return true;
    }
    // On a tag's row Left and Right go from cell to cell, so that Copy Value can take either
    // value: the tree's own keys move between its rows only. Left on the tag is the tree's own.
    const QModelIndex current = tree_->currentIndex();
    if (!comparison_ || !current.parent().isValid())
        return false;
    const int step = is_key(key, Qt::Key_Right) ? 1 : is_key(key, Qt::Key_Left) ? -1 : 0;
    const int column = current.column() + step;
    if (step == 0 || column < 0)
        return false;
    if (column < tree_->columnCount()) {
        tree_->setCurrentIndex(current.siblingAtColumn(column));
        tree_->scrollTo(tree_->currentIndex());
    }
    return true;
}

void CompareBar::keyPressEvent(QKeyEvent *event)
{
    if (is_key(*event, Qt::Key_Escape))
        end_();
    else
        QWidget::keyPressEvent(event);
}

} // namespace kestrova
