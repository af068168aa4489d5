#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;
class QWidget;

namespace kestrova {

// The file a drag carries, if any: the first of its URLs that names a local file which is not
// a folder. Text, web links and folders carry none.
[[nodiscard]] std::optional<QString> dropped_file(const QMimeData *data);

// Lets `widget` take a file dropped onto it: a drag that carries one is accepted as it enters,
// so that the cursor tells the user before they let go, and its drop calls `open` with the
// file; any other drag is refused.
class FileDropTarget : public QObject {
public:
    FileDropTarget(QWidget *widget, std::function<void(const QString &)> open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &)> open_;
};

} // namespace kestrova
