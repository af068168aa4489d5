/*
 * Turns drags and drops on a widget into a callback with one local path. The event filter puts the
 * same question to dropped_file at each drag step and again at the drop, so both follow one rule,
 * and the callback runs later from the event loop.
 */
#include "app/file_drop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace kestrova {

std::optional<QString> dropped_file(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // A path that does not exist passes too, since isDir() is false for it.
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            return path;
    }
    return std::nullopt;
}

// The widget becomes the parent and deletes this filter with itself, so callers need keep no
// pointer.
FileDropTarget::FileDropTarget(QWidget *widget, std::function<void(const QString &)> open)
    : QObject(widget)
    , open_(std::move(open))
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (dropped_file(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const std::optional<QString> file = dropped_file(drop->mimeData());
        if (!file) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Once the drop has been answered: the program the file came from waits for that answer,
        // and ExifTool may take a while.
        QMetaObject::invokeMethod(
            this, [this, path = *file] { open_(path); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace kestrova
