/*
 * Holds the event filters through which drops, side mouse buttons and keys reach the window's
 * commands, and the one that holds input back. FileDropTarget and TagRowOpening watch a single
 * widget, whereas MouseSteps and InputBlock watch the whole application and so see events before
 * the widgets do. A filter that returns true ends the event there; one that returns false lets it
 * go on to its target.
 */
#include "app/window_input.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QUrl>
#include <QWidget>

namespace kestrova {

std::optional<FilePath> local_file_path(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
#if defined(Q_OS_WIN)
    const QString path = url.toLocalFile();
    // A null character can come from "%00" in the URL, and system calls would end the path there.
    if (path.contains(QChar(0)))
        return std::nullopt;
    return path;
#else
    // As QUrl::toLocalFile makes it, but from the bytes: it would turn those that are not UTF-8
    // into U+FFFD.
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (const QString host = url.host(); !host.isEmpty())
        path = "//" + QFile::encodeName(host) + (path.startsWith('/') || path.isEmpty() ? "" : "/") + path;
    if (path.contains('\0'))
        return std::nullopt;
    return FilePath::from_bytes(path);
#endif
}

// Gives the first URL that names a local file and not a folder; the rest of the drop is ignored.
std::optional<FilePath> dropped_file(const QMimeData *data)
{
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    for (const QUrl &url : data->urls()) {
        const std::optional<FilePath> path = local_file_path(url);
        if (path && !path->is_empty() && !path->is_folder())
            return path;
    }
    return std::nullopt;
}

FileDropTarget::FileDropTarget(QWidget *widget, std::function<void(const FilePath &)> open)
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
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (dropped_file(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const std::optional<FilePath> file = dropped_file(drop->mimeData());
        if (!file) {
            drop->ignore();
            return true;
        }
        // The call queued below carries its own copy of the path, since the event is gone by the
        // time it runs. Qt discards the call if this object is destroyed first.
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

MouseSteps::MouseSteps(QWidget *window, std::function<void(FolderStep)> step)
    : QObject(window)
    , window_(window)
    , step_(std::move(step))
{
    // The filter is on the application because a press goes to the child widget under the mouse,
    // not to the window.
    QCoreApplication::instance()->installEventFilter(this);
}

bool MouseSteps::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    // Qt delivers a mouse event to the native QWindow before the widget. Skipping what is not a
    // widget keeps one click from counting twice, and the window check leaves dialogs alone.
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (widget == nullptr || widget->window() != window_)
        return false;
    const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
    if (button != Qt::BackButton && button != Qt::ForwardButton)
        return false;
    // A double click is a second press.
    if (type != QEvent::MouseButtonRelease)
        step_(button == Qt::BackButton ? FolderStep::Previous : FolderStep::Next);
    // The release is taken as well, so that no widget gets a release whose press it never saw.
    return true;
}

TagRowOpening::TagRowOpening(QTreeWidget *tree, std::function<void()> show)
    : QObject(tree)
    , tree_(tree)
    , show_(std::move(show))
{
    tree->installEventFilter(this);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](const QTreeWidgetItem *item) {
        // Only tag rows have a parent; a double click on a group is left to the tree, which opens
        // or closes it.
        if (item->parent() != nullptr)
            show_();
    });
}

bool TagRowOpening::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tree_ || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool opening = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    const QTreeWidgetItem *current = tree_->currentItem();
    // The keypad's Enter carries KeypadModifier, which is therefore masked out; with Ctrl, Shift
    // or Alt the key stays the tree's.
    if (!opening || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || current == nullptr
        || current->parent() == nullptr)
        return false;
    show_();
    return true;
}

// Blocks input throughout the application from its construction to its destruction, so its scope
// sets how long the block lasts.
InputBlock::InputBlock(std::function<void()> escape)
    : escape_(std::move(escape))
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlock::~InputBlock() { QCoreApplication::instance()->removeEventFilter(this); }

bool InputBlock::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken, as a widget that wants the key takes it, so that no shortcut fires.
        event->accept();
        return true;
    case QEvent::Shortcut:
        return true; // a key's command, which Qt carries out before the key itself comes
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true; // refused: a file dropped meanwhile too
    case QEvent::InputMethod:
        return true; // composed text, which is no QInputEvent
    case QEvent::KeyPress:
        // Escape is swallowed like other keys, whether or not there is a callback. A held key
        // repeats its press, so the callback can be called more than once.
        if (escape_ && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            escape_();
        return true;
    default:
        // Mouse, wheel, touch and key release events stop here, while paints, timers and queued
        // calls pass, so the window goes on drawing.
        return event->isInputEvent();
    }
}

} // namespace kestrova
