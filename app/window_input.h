#pragma once

#include "app/folder_listing.h"
#include "exiftool/file_path.h"

#include <QObject>

#include <functional>
#include <optional>

class QMimeData;
class QTreeWidget;
class QUrl;
class QWidget;

namespace kestrova {

// What the window takes besides what its widgets take themselves: a file dropped onto it, the
// mouse's back and forward buttons, the keys and double-clicks that show a tag's value; and,
// while ExifTool works, no input at all.

// The local file a URL names, by the bytes its percent-encoding gives (a name need not be
// UTF-8); nothing for a URL that names none: not a file: URL, or one whose name holds a NUL,
// which no file's name can.
[[nodiscard]] std::optional<FilePath> local_file_path(const QUrl &url);

// The file a drag carries, if any: the first of its URLs that names a local file which is not
// a folder. Text, web links and folders carry none.
[[nodiscard]] std::optional<FilePath> dropped_file(const QMimeData *data);

// Lets `widget` take a file dropped onto it: a drag that carries one is accepted as it enters,
// so that the cursor tells the user before they let go, and its drop calls `open` with the
// file; any other drag is refused.
class FileDropTarget : public QObject {
public:
    FileDropTarget(QWidget *widget, std::function<void(const FilePath &)> open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const FilePath &)> open_;
};

// The mouse's back and forward buttons anywhere over `window`, call `step` with the previous or
// the next file. Every widget of the window is watched, as the tree's rows would take the press
// as their own; the buttons' presses and releases go no further.
class MouseSteps : public QObject {
public:
    MouseSteps(QWidget *window, std::function<void(FolderStep)> step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    std::function<void(FolderStep)> step_;
};

// Enter, Return or Space on a tag's row of `tree` (a row below the top level), and a double-click
// on one, call `show` (Show Value); on the other rows the keys do what they did.
class TagRowOpening : public QObject {
public:
    TagRowOpening(QTreeWidget *tree, std::function<void()> show);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidget *tree_;
    std::function<void()> show_;
};

// While it lives, the application takes no user input: mouse buttons and moves, keys and the
// shortcuts they would trigger, text from an input method or a dead key, wheel, touch and drags
// are dropped as they come, so that nothing done meanwhile acts on a window that goes on painting
// while it waits. Everything else (painting, the window manager's requests, a close of the window,
// screen readers) goes on. The one key it may take is Escape: a press of it calls `escape`, where
// given, and goes no further.
class InputBlock : public QObject {
public:
    explicit InputBlock(std::function<void()> escape = {});
    ~InputBlock() override;
    InputBlock(const InputBlock &) = delete;
    InputBlock &operator=(const InputBlock &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> escape_;
};

} // namespace kestrova
