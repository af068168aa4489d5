#include "app/find_bar.h"

#include "app/notification_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QTreeWidget>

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

} // namespace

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

FindBar::FindBar(QTreeWidget *tree, std::function<ShownRows(const TagFilter &)> shown)
    : tree_(tree)
    , shown_(std::move(shown))
{
    setObjectName(QStringLiteral("find_bar"));
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("find_field"));
    field_->setPlaceholderText(QStringLiteral("Find tags"));
    field_->setAccessibleName(QStringLiteral("Find tags"));
    field_->setAccessibleDescription(field_description);
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::textChanged, this, &FindBar::text_changed);

    count_ = new CountLabel;

    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("find_close"));
    close->setText(QStringLiteral("\u00d7"));
    close->setToolTip(QStringLiteral("Close the find bar (Escape)"));
    close->setAccessibleName(QStringLiteral("Close find bar"));
    connect(close, &QToolButton::clicked, this, &FindBar::close_bar);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_, 1);
    layout->addWidget(count_);
    layout->addWidget(close);
    setHidden(true);

    // New rows come unfiltered: what was hidden went with the old ones.
    connect(tree_->model(), &QAbstractItemModel::modelReset, this, [this] { applied_.reset(); });
    connect(tree_->model(), &QAbstractItemModel::rowsInserted, this, [this] { applied_.reset(); });
    connect(tree_->model(), &QAbstractItemModel::rowsRemoved, this, [this] { applied_.reset(); });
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
    TagFilter next(text);
    if (next.words() == filter_.words())
        return;
    if (!filter_.is_on())
        user_expansion_ = expanded_groups(*tree_);
    filter_ = std::move(next);
    apply();
    if (!filter_.is_on() && user_expansion_) {
        QSet<QString> groups = *std::exchange(user_expansion_, std::nullopt);
        // The current row's group stays open, so that the row stays in view.
        if (const QTreeWidgetItem *current = tree_->currentItem(); current != nullptr && current->parent() != nullptr)
            groups.insert(current->parent()->text(0));
        expand_only(*tree_, groups);
    }
    keep_current_row_in_view();
}

void FindBar::apply()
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
    const ShownRows shown = shown_(filter_);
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
    if (watched != field_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Escape:
        if (field_->text().isEmpty())
            close_bar();
        else
            field_->clear();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focus_first_shown_tag();
        return true;
    default:
        return false;
    }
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
    if (!current.isValid())
        return;
    const QModelIndex row = current.siblingAtColumn(0);
    if (tree_->isRowHidden(row.row(), row.parent())
        || (row.parent().isValid() && tree_->isRowHidden(row.parent().row(), {})))
        return;
    tree_->scrollTo(current);
}

} // namespace kestrova
