#pragma once

#include <QLabel>

namespace kestrova {

// A plain-text label that screen readers hear as a notification, its text as its name, when it
// comes on the screen (Orca reads one then). Qt 6.4 sends the object instead of the new text
// with a change of a name or a description, of which Orca can then read nothing: a label that
// is to be heard again is shown again, or made again.
class NotificationLabel : public QLabel {
    Q_OBJECT

public:
    explicit NotificationLabel(const QString &text = {}, QWidget *parent = nullptr);
};

// A short note, shown as it is made, in the row of `beside` (a child of `window`) to its right.
// It lies over the window's layout, so that it comes and goes without moving anything, and a
// screen reader hears it as a notification as it comes; deleted, it leaves nothing behind, not
// even for a screen reader.
[[nodiscard]] NotificationLabel *note_beside(const QString &text, const QWidget &beside, QWidget *window);

// A notification that screen readers hear as it comes, and that shows nothing on the screen: a
// label of one pixel that paints nothing, at the top left of `over`, a child of `window`, shown
// as it is made. For what the screen shows already some other way. Deleted, it leaves nothing
// behind, not even for a screen reader.
[[nodiscard]] NotificationLabel *unseen_notification(const QString &text, const QWidget &over, QWidget *window);

} // namespace kestrova
