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

#include <cstring>
#include <optional>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#include <shellapi.h>
#endif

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

// How many arguments of the command line are the toolkit's to look at, the program's name
// first: those before the first "--", which ends them, or all of them without one. Qt takes its
// own options from the command line wherever they stand, so that without this a file named
// "-reverse" could not be opened.
int toolkit_argument_count(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    return argc;
}

// What the command line names: the first argument after the first "--", whatever it begins with,
// or without a "--" the first argument that Qt did not take as its own, if any and not empty.
// `left` is what the application object left of the `toolkit_count` arguments it was given. On
// POSIX from the bytes of `argv` (QApplication::arguments would turn those that are not UTF-8
// into U+FFFD); on Windows from the UTF-16 command line, which argv holds in the system's code
// page.
std::optional<FilePath> command_line_file(int argc, char *argv[], int toolkit_count, int left)
{
#if defined(Q_OS_WIN)
    (void)argv;
    (void)left;
    QStringList arguments = QCoreApplication::arguments();
    if (toolkit_count < argc) {
        // QCoreApplication::arguments holds the UTF-16 command line only when it was given all of
        // argv: the arguments from the "--" on, read from it as the C runtime read argv.
        int count = 0;
        wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
        QStringList all;
        for (int i = 0; i < count; ++i)
            all.append(QString::fromWCharArray(wide[i]));
        LocalFree(wide);
        const qsizetype dash = all.indexOf(QStringLiteral("--"), 1);
        arguments = dash < 0 ? QStringList() : all.mid(dash);
    }
    if (arguments.size() > 1 && !arguments[1].isEmpty())
        return arguments[1];
#else
    const char *file = nullptr;
    if (toolkit_count < argc) // argv[toolkit_count] is the "--"
        file = toolkit_count + 1 < argc ? argv[toolkit_count + 1] : nullptr;
    else if (left > 1)
        file = argv[1];
    if (file != nullptr && file[0] != '\0')
        return FilePath::from_bytes(file);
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
    const int toolkit_count = kestrova::toolkit_argument_count(argc, argv);
    int left = toolkit_count;
    QApplication application(left, argv);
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
    // The first argument names a file to open, or a folder to choose one in, once the window is
    // on the screen; any further ones are ignored.
    if (const std::optional<kestrova::FilePath> argument = kestrova::command_line_file(argc, argv, toolkit_count, left))
        kestrova::on_first_expose(window, [&window, argument = *argument] {
            QMetaObject::invokeMethod(
                &window, [&window, argument] { window.open_argument(argument); }, Qt::QueuedConnection);
        });
    window.show();
    return application.exec();
}
