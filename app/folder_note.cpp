#include "app/folder_note.h"

#include <algorithm>

namespace kestrova {
namespace {

// The space between the note and the widget it stands beside.
constexpr int gap = 16;

} // namespace

FolderNote::FolderNote(const QString &text, const QWidget &beside, QWidget *window)
    : NotificationLabel(text, window)
{
    setObjectName(QStringLiteral("folder_note"));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QRect row = beside.geometry();
    const int left = row.right() + 1 + gap;
    const int width = std::max(0, window->width() - gap - left);
    setGeometry(left, row.top(), std::min(width, sizeHint().width()), row.height());
    show();
}

} // namespace kestrova
