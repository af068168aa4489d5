#include "app/find_bar.h"

#include "app/notification_label.h"
#include "app/window_extraction.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace kestrova {
namespace {

const QString field_description
    = QStringLiteral("Shows only the tags whose name or value holds every word typed (Escape clears, then closes)");

QString count_text(const ShownRows &shown)
{
    if (shown.shown_tags == 0)
        return QStringLiteral("No tags match");
    const QLocale english(QLocale::English);
    return QStringLiteral("%1 of %2 %3")
        .arg(english.toString(static_cast<qulonglong>(shown.shown_tags)),
            english.toString(static_cast<qulonglong>(shown.all_tags)),
            shown.all_tags == 1 ? QStringLiteral("tag") : QStringLiteral("tags"));
}

// A new text's rows are worked out a piece of the tree at a time, for as long as a slice of the
// event loop's time, so that the field paints its letters and takes the next keys meanwhile,
// however many rows the tree has: a 20 MB reply's 96,712 take the rule about 20 ms.
constexpr int run_slice_ms = 4;
constexpr std::size_t run_piece_tags = 2000;
// Showing them takes such a tree 10 to 20 ms more, during which no key is taken: they are shown
// once no key has come for a moment, so that keys typed in a burst (12 ms apart) wait for none.
// A tree of one piece or less (a photo's few hundred tags) is shown at once: that takes it well
// under a millisecond.
constexpr int typing_pause_ms = 15;

// The rows of either kind, counted as the tree counts them (a comparison's statuses first).
std::size_t row_count(const TreeRows &rows) { return rows.size(); }
std::size_t row_count(const FileComparison &comparison)
{
    return comparison.statuses.size() + comparison.namespaces.size();
}
std::size_t tag_count(const TreeRows &rows, std::size_t row) { return rows[row].children.size(); }
std::size_t tag_count(const FileComparison &comparison, std::size_t row)
{
    const std::size_t statuses = comparison.statuses.size();
    return row < statuses ? 0 : comparison.namespaces[row - statuses].tags.size();
}

template <typename Tags> Tags part_of(const Tags &tags, std::size_t first, std::size_t count)
{
    const auto begin = tags.begin() + static_cast<std::ptrdiff_t>(first);
    return Tags(begin, begin + static_cast<std::ptrdiff_t>(count));
}

// Adds to `piece` the tags of `row` from `first` on, `count` of them, as a row of its own.
void add_part(TreeRows &piece, const TreeRows &rows, std::size_t row, std::size_t first, std::size_t count)
{
    piece.push_back(TopLevelRow { rows[row].text, part_of(rows[row].children, first, count) });
}
void add_part(
    FileComparison &piece, const FileComparison &comparison, std::size_t row, std::size_t first, std::size_t count)
{
    const std::size_t statuses = comparison.statuses.size();
    if (row < statuses) {
        piece.statuses.push_back(comparison.statuses[row]);
        return;
    }
    const ComparedNamespace &group = comparison.namespaces[row - statuses];
    piece.namespaces.push_back(ComparedNamespace { group.text, part_of(group.tags, first, count) });
}

// Which of `rows` `filter` leaves shown, all at once.
ShownRows shown_by(const TagFilter &filter, const FindBar::Rows &rows)
{
    return std::visit([&](const auto *all) { return shown_rows(*all, filter); }, rows);
}

} // namespace

bool FindBar::FilterRun::work_out(const Rows &rows, std::size_t tags)
{
    return std::visit(
        [&](const auto *all) {
            // The piece: the tags from `row` and `tag` on, as rows of their own; a group may be cut.
            const std::size_t rows_in_all = row_count(*all);
            const bool continues = tag > 0;
            std::decay_t<decltype(*all)> piece {};
            for (std::size_t taken = 0; row < rows_in_all && taken < tags;) {
                const std::size_t count = std::min(tag_count(*all, row) - tag, tags - taken);
                add_part(piece, *all, row, tag, count);
                taken += count;
                tag += count;
                if (tag == tag_count(*all, row)) {
                    ++row;
                    tag = 0;
                }
            }
            // The rule decides each tag by itself and a group by its tags, so the pieces' answers join.
            ShownRows part = shown_rows(piece, filter);
            for (std::size_t r = 0; r < part.rows.size(); ++r) {
                if (r == 0 && continues) {
                    shown.rows.back() = shown.rows.back() || part.rows[0];
                    shown.tags.back().insert(shown.tags.back().end(), part.tags[0].begin(), part.tags[0].end());
                } else {
                    shown.rows.push_back(part.rows[r]);
                    shown.tags.push_back(std::move(part.tags[r]));
                }
            }
            shown.shown_tags += part.shown_tags;
            shown.all_tags += part.all_tags;
            return row >= rows_in_all;
        },
        rows);
}

// The count of shown tags, which a screen reader announces as it changes: shown again each time.
class CountLabel : public NotificationLabel {
public:
    CountLabel()
    {
        setObjectName(QStringLiteral("find_count"));
        setHidden(true);
    }

    void announce(const QString &text)
    {
        setText(text);
        setHidden(true);
        if (!text.isEmpty())
            show();
    }
};

FindBar::FindBar(QTreeWidget *tree, std::function<Rows()> rows)
    : tree_(tree)
    , rows_(std::move(rows))
{
    setObjectName(QStringLiteral("find_bar"));
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("find_field"));
    field_->setPlaceholderText(QStringLiteral("Find tags"));
    field_->setAccessibleName(QStringLiteral("Find tags"));
    field_->setAccessibleDescription(field_description);
    field_->setClearButtonEnabled(true);
    for (QToolButton *clear : field_->findChildren<QToolButton *>())
        clear->setAccessibleName(QStringLiteral("Clear find text"));
    field_->installEventFilter(this);
    // Escape in the tree acts as in the field while the bar is open.
    tree_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, &FindBar::text_changed);

    count_ = new CountLabel;

    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("find_close"));
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(QStringLiteral("Close the find bar (Escape)"));
    close->setAccessibleName(QStringLiteral("Close find bar"));
    // A screen reader presses it without input events, which ExifTool's work would have dropped.
    connect(close, &QToolButton::clicked, this, [this] {
        if (!is_reading(*window()))
            close_bar();
    });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_, 1);
    layout->addWidget(count_);
    layout->addWidget(close);
    setHidden(true);

    // New rows come unfiltered: what was hidden went with the old ones.
    connect(tree_->model(), &QAbstractItemModel::modelReset, this, &FindBar::rows_changed);
    connect(tree_->model(), &QAbstractItemModel::rowsInserted, this, &FindBar::rows_changed);
    connect(tree_->model(), &QAbstractItemModel::rowsRemoved, this, &FindBar::rows_changed);

    run_ticks_.setSingleShot(true);
    run_ticks_.setTimerType(Qt::PreciseTimer);
    connect(&run_ticks_, &QTimer::timeout, this, [this] { run_on(run_slice_ms); });
}

void FindBar::open()
{
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void FindBar::close_bar()
{
    field_->clear();
    hide();
    tree_->setFocus(Qt::OtherFocusReason);
}

void FindBar::text_changed(const QString &text)
{
    TagFilter next(text, view_);
    if (next.words() == (run_ ? run_->filter : filter_).words())
        return;
    run_.reset();
    if (next.words() == filter_.words())
        return; // back to the text the tree shows
    if (!next.is_on()) {
        take(std::move(next), std::nullopt); // every row back at once: there is nothing to find
        return;
    }
    run_ = FilterRun { std::move(next), {} };
    typed_.start();
    // The letter on the screen now, before the filter's work.
    field_->repaint();
    run_ticks_.start(0);
}

void FindBar::run_on(std::optional<int> slice_ms)
{
    if (!run_)
        return; // taken meanwhile, by new rows or a cleared text
    const Rows rows = rows_();
    QElapsedTimer spent;
    spent.start();
    bool done = run_->work_out(rows, run_piece_tags);
    while (!done && (!slice_ms || spent.elapsed() < *slice_ms))
        done = run_->work_out(rows, run_piece_tags);
    if (!done) {
        run_ticks_.start(0);
        return;
    }
    if (const qint64 pause = typing_pause_ms - typed_.elapsed();
        slice_ms && pause > 0 && run_->shown.all_tags > run_piece_tags) {
        run_ticks_.start(static_cast<int>(pause));
        return;
    }
    FilterRun finished = *std::exchange(run_, std::nullopt);
    take(std::move(finished.filter), std::move(finished.shown));
}

void FindBar::take(TagFilter next, std::optional<ShownRows> shown)
{
    adopt(std::move(next));
    show_filtered(std::move(shown));
    if (!filter_.is_on() && user_expansion_) {
        QSet<QString> groups = *std::exchange(user_expansion_, std::nullopt);
        // The current row's group stays open, so that the row stays in view.
        if (const QTreeWidgetItem *current = tree_->currentItem(); current != nullptr && current->parent() != nullptr)
            groups.insert(current->parent()->text(0));
        expand_only(*tree_, groups);
    }
    keep_current_row_in_view();
}

void FindBar::set_view(const TagView &view)
{
    view_ = view;
    run_.reset();
    adopt(TagFilter(field_->text(), view_));
}

void FindBar::adopt(TagFilter next)
{
    if (!filter_.is_on() && next.is_on())
        user_expansion_ = expanded_groups(*tree_);
    filter_ = std::move(next);
}

void FindBar::rows_changed()
{
    applied_.reset();
    // A text still being worked out is the one the new rows are to show.
    if (run_)
        adopt(std::exchange(run_, std::nullopt)->filter);
}

void FindBar::apply()
{
    if (run_)
        adopt(std::exchange(run_, std::nullopt)->filter);
    show_filtered(std::nullopt);
}

void FindBar::show_filtered(std::optional<ShownRows> known)
{
    QAbstractItemModel *model = tree_->model();
    if (!filter_.is_on()) {
        if (applied_) {
            for (std::size_t r = 0; r < applied_->rows.size(); ++r) {
                const int row = static_cast<int>(r);
                if (!applied_->rows[r])
                    tree_->setRowHidden(row, {}, false);
                const QModelIndex group = model->index(row, 0);
                for (std::size_t t = 0; t < applied_->tags[r].size(); ++t)
                    if (!applied_->tags[r][t])
                        tree_->setRowHidden(static_cast<int>(t), group, false);
            }
            applied_.reset();
        }
        count_->announce({});
        return;
    }
    const ShownRows shown = known ? std::move(*known) : shown_by(filter_, rows_());
    if (!applied_) {
        applied_ = ShownRows { std::vector<bool>(shown.rows.size(), true), {}, 0, 0 };
        for (const std::vector<bool> &tags : shown.tags)
            applied_->tags.emplace_back(tags.size(), true);
    }
    // Only the rows whose state changes are touched, and not the tags of a hidden group: typing
    // on narrows what is shown, and most groups go at once.
    for (std::size_t r = 0; r < shown.rows.size(); ++r) {
        const int row = static_cast<int>(r);
        if (shown.rows[r] != applied_->rows[r])
            tree_->setRowHidden(row, {}, !shown.rows[r]);
        applied_->rows[r] = shown.rows[r];
        if (!shown.rows[r] || shown.tags[r].empty())
            continue;
        const QModelIndex group = model->index(row, 0);
        for (std::size_t t = 0; t < shown.tags[r].size(); ++t) {
            if (shown.tags[r][t] != applied_->tags[r][t]) {
                tree_->setRowHidden(static_cast<int>(t), group, !shown.tags[r][t]);
                applied_->tags[r][t] = shown.tags[r][t];
            }
        }
        tree_->expand(group);
    }
    count_->announce(count_text(shown));
}

QSet<QString> FindBar::user_expansion(QSet<QString> held) const
{
    const QSet<QString> expanded = user_expansion_ ? *user_expansion_ : expanded_groups(*tree_);
    for (int r = 0; r < tree_->topLevelItemCount(); ++r) {
        const QString group = tree_->topLevelItem(r)->text(0);
        if (expanded.contains(group))
            held.insert(group);
        else
            held.remove(group);
    }
    return held;
}

TreePlace FindBar::place_to_restore(TreePlace place)
{
    if (!user_expansion_)
        return place;
    user_expansion_ = std::exchange(place.expanded, expanded_groups(*tree_));
    return place;
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched != field_ && watched != tree_) || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (watched == tree_) {
        if (key->key() != Qt::Key_Escape || isHidden())
            return false;
        escape();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Escape:
        escape();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // To the first tag of the text typed, however quickly.
        if (run_)
            run_on(std::nullopt);
        focus_first_shown_tag();
        return true;
    default:
        return false;
    }
}

void FindBar::escape()
{
    if (field_->text().isEmpty())
        close_bar();
    else
        field_->clear();
}

void FindBar::focus_first_shown_tag()
{
    for (int r = 0; r < tree_->topLevelItemCount(); ++r) {
        QTreeWidgetItem *group = tree_->topLevelItem(r);
        const auto row = static_cast<std::size_t>(r);
        if (group->childCount() == 0 || !group->isExpanded() || (applied_ && !applied_->rows[row]))
            continue;
        for (int t = 0; t < group->childCount(); ++t) {
            if (applied_ && !applied_->tags[row][static_cast<std::size_t>(t)])
                continue;
            tree_->setCurrentItem(group->child(t));
            tree_->scrollToItem(group->child(t));
            tree_->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void FindBar::keep_current_row_in_view()
{
    const QModelIndex current = tree_->currentIndex();
    const QModelIndex row = current.siblingAtColumn(0);
    // Without a row to keep in view, the rows the text shows are read from the first.
    if (!current.isValid() || tree_->isRowHidden(row.row(), row.parent())
        || (row.parent().isValid() && tree_->isRowHidden(row.parent().row(), {})))
        tree_->scrollToTop();
    else
        tree_->scrollTo(current);
}

} // namespace kestrova
