#pragma once

#include <QLabel>

namespace kestrova {

// A short note in the row of the widget it is shown beside, to its right: it lies over the
// window's layout, so that it comes and goes without moving anything, and a screen reader hears
// it as a notification as it comes. Found by its object name, "folder_note".
class FolderNote : public QLabel {
    Q_OBJECT

public:
    explicit FolderNote(QWidget *window);

    // Shows `text` right of `beside` (a child of the window), again if it shows already, so that
    // it is heard again.
    void show_note(const QString &text, const QWidget &beside);
};

} // namespace kestrova
