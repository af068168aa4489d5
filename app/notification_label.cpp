/*
 * Gives labels the accessible role of a notification and places two kinds of them on a window. The
 * first label made registers a factory with Qt, which calls it when an accessible interface for a
 * label is wanted. Both placing functions set the geometry by hand, outside any layout, and the
 * window, as the parent, owns the label unless it is deleted sooner.
 */
#include "app/notification_label.h"

#include <QAccessibleWidget>

#include <algorithm>

namespace kestrova {
namespace {

class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(QWidget *label)
        : QAccessibleWidget(label, QAccessible::Notification)
    {
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? static_cast<const QLabel *>(widget())->text()
                                         : QAccessibleWidget::text(kind);
    }
};

// Qt asks for the class of the object and then for each class it derives from, so that this
// serves the labels derived from NotificationLabel too.
QAccessibleInterface *notification_accessible(const QString &class_name, QObject *object)
{
    // Null leaves the object to Qt's other factories.
    if (class_name != QLatin1StringView(NotificationLabel::staticMetaObject.className()) || !object->isWidgetType())
        return nullptr;
    return new NotificationAccessible(static_cast<QWidget *>(object));
}

// The space between a note and the widget it stands beside.
constexpr int note_gap = 16;

class UnseenNotification : public NotificationLabel {
public:
    using NotificationLabel::NotificationLabel;

protected:
    void paintEvent(QPaintEvent *) override { }
};

} // namespace

NotificationLabel::NotificationLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // The static's initialiser runs once, at the first label, so the factory is in place before
    // that label is shown.
    static const bool factory_installed = [] {
        QAccessible::installFactory(notification_accessible);
        return true;
    }();
    (void)factory_installed;
    setTextFormat(Qt::PlainText);
}

NotificationLabel *note_beside(const QString &text, const QWidget &beside, QWidget *window)
{
    auto *note = new NotificationLabel(text, window);
    note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QRect row = beside.geometry();
    // QRect::right() is the last pixel inside, hence the 1: a widget at x 10 and 100 wide has
    // right() 109, and the note starts at 126.
    const int left = row.right() + 1 + note_gap;
    const int width = std::max(0, window->width() - note_gap - left);
    note->setGeometry(left, row.top(), std::min(width, note->sizeHint().width()), row.height());
    note->show();
    return note;
}

NotificationLabel *unseen_notification(const QString &text, const QWidget &over, QWidget *window)
{
    auto *note = new UnseenNotification(text, window);
    note->setGeometry(QRect(over.geometry().topLeft(), QSize(1, 1)));
    note->show();
    return note;
}

} // namespace kestrova
