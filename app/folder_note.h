#pragma once

#include "app/notification_label.h"

namespace kestrova {

// A short note, shown as it is made, in the row of `beside` (a child of `window`) to its right.
// It lies over the window's layout, so that it comes and goes without moving anything, and a
// screen reader hears it as a notification as it comes; deleted, it leaves nothing behind, not
// even for a screen reader. Found by its object name, "folder_note".
class FolderNote : public NotificationLabel {
public:
    FolderNote(const QString &text, const QWidget &beside, QWidget *window);
};

} // namespace kestrova
