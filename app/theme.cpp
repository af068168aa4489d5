/*
 * Gives the whole application its look in three layers: the Fusion style, then a palette, then a
 * style sheet read from the program's resources. The sheet is laid over the other two, which still
 * decide whatever it leaves unsaid.
 */
#include "app/theme.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyleFactory>

namespace kestrova {

// The application takes ownership of the style object it is given, so nothing here deletes it.
void apply_theme(QApplication &application)
{
    // Fusion draws the same everywhere and follows the palette, which covers what the style
    // sheet leaves to the style (branch arrows, focus frames, the file dialog's icons).
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x12, 0x12, 0x12));
    palette.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    palette.setColor(QPalette::Button, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    palette.setColor(QPalette::ToolTipBase, QColor(0x26, 0x32, 0x38));
    palette.setColor(QPalette::ToolTipText, QColor(0xe0, 0xe0, 0xe0));
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x60, 0x6b));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x4d, 0xd0, 0xe1));
    palette.setColor(QPalette::PlaceholderText, QColor(0x9e, 0x9e, 0x9e));
    // Setting a role without naming a group fills all groups, Disabled included, so these three
    // lines must stay below the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x75, 0x75, 0x75));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x75, 0x75, 0x75));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x75, 0x75, 0x75));
    application.setPalette(palette);

    // If the resource cannot be opened, the style and palette stand alone and no error is raised.
    QFile sheet(QStringLiteral(":/kestrova/theme.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        application.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

} // namespace kestrova
