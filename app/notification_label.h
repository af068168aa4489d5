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

} // namespace kestrova
