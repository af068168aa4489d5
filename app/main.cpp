#include "app/exif_viewer_app.h"
#include "app/fixed_window.h"
#include "app/probe_box.h"
#include "exiftool/exiftool_path.h"
#include "exiftool/exiftool_probe.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPalette>
#include <QStyleFactory>

#include <optional>

namespace kestrova {
namespace {

// The dark Material-style theme with a cyan accent, for every widget of the application.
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
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x75, 0x75, 0x75));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x75, 0x75, 0x75));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x75, 0x75, 0x75));
    application.setPalette(palette);

    QFile sheet(QStringLiteral(":/kestrova/theme.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        application.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

// What the command line names, once the application object has taken out the options that Qt
// knows as its own: its first argument, if any and not empty. On POSIX from the bytes left in
// `argv` (QApplication::arguments would turn those that are not UTF-8 into U+FFFD); on Windows
// from the UTF-16 command line.
std::optional<FilePath> command_line_file(int argc, char *argv[])
{
#if defined(Q_OS_WIN)
    (void)argc;
    (void)argv;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1 && !arguments[1].isEmpty())
        return arguments[1];
#else
    if (argc > 1 && argv[1][0] != '\0')
        return FilePath::from_bytes(argv[1]);
#endif
    return std::nullopt;
}

} // namespace
} // namespace kestrova

int main(int argc, char *argv[])
{
    // Where ExifTool is, found before anything else runs. Its start (Perl loading it) takes about
    // as long as Qt's own start-up (the display connection, plugins, fonts, building the window),
    // so the probe starts next and runs beside it. It is answered, and its client closed, before
    // anything is shown.
    kestrova::ExifToolProbe probe(kestrova::EXIFTOOL_PATH());
    QApplication application(argc, argv);
    // The desktop entry's ID names the window on Wayland (its app id); X11's WM_CLASS stays the
    // program's name, as the entry's StartupWMClass says.
    QGuiApplication::setDesktopFileName(QStringLiteral(KESTROVA_APP_ID));
    kestrova::apply_theme(application);
    kestrova::ExifViewerApp window;
    kestrova::make_unmaximizable(window);
    kestrova::fit_to_screen(window, window.size());
    kestrova::prepare_to_show(window);
    if (const auto box = kestrova::probe_box(probe.result()))
        box->exec();
    // What Qt left of the command line: the first argument names a file to open, or a folder to
    // choose one in, once the window is on the screen; any further ones are ignored.
    if (const std::optional<kestrova::FilePath> argument = kestrova::command_line_file(argc, argv))
        kestrova::on_first_expose(window, [&window, argument = *argument] {
            QMetaObject::invokeMethod(
                &window, [&window, argument] { window.open_argument(argument); }, Qt::QueuedConnection);
        });
    window.show();
    return application.exec();
}
