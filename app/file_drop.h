#pragma once

#include "exiftool/file_path.h"

#include <QObject>

#include <functional>
#include <optional>

class QMimeData;
class QUrl;
class QWidget;

namespace kestrova {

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

} // namespace kestrova
