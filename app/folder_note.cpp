#include "app/folder_note.h"

#include <QAccessibleWidget>

#include <algorithm>

namespace kestrova {
namespace {

// A label's text, with the role that screen readers speak as it shows (Orca does).
class NoteAccessible : public QAccessibleWidget {
public:
    explicit NoteAccessible(QWidget *note)
        : QAccessibleWidget(note, QAccessible::Notification)
    {
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *note_accessible(const QString &class_name, QObject *object)
{
    if (class_name == QLatin1String(FolderNote::staticMetaObject.className()) && object->isWidgetType())
        return new NoteAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// The space between the note and the widget it stands beside.
constexpr int gap = 16;

} // namespace

FolderNote::FolderNote(const QString &text, const QWidget &beside, QWidget *window)
    : QLabel(text, window)
{
    static const bool accessible_installed = [] {
        QAccessible::installFactory(note_accessible);
        return true;
    }();
    (void)accessible_installed;
    setObjectName(QStringLiteral("folder_note"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QRect row = beside.geometry();
    const int left = row.right() + 1 + gap;
    const int width = std::max(0, window->width() - gap - left);
    setGeometry(left, row.top(), std::min(width, sizeHint().width()), row.height());
    show();
}

} // namespace kestrova
