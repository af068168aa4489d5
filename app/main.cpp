#include "app/boxes.h"
#include "app/exif_viewer_app.h"
#include "app/fixed_window.h"
#include "app/window_extraction.h"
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

#if defined(Q_OS_WIN)
// The command line as the UTF-16 text it is, split as the C runtime splits argv.
QStringList wide_arguments()
{
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList arguments;
    for (int i = 0; i < count; ++i)
        arguments.append(QString::fromWCharArray(wide[i]));
    LocalFree(wide);
    return arguments;
}
#endif

// The command line. Qt is given the arguments before the first "--", which ends its options: Qt
// takes them wherever they stand, so that without one a file named "-reverse" could not be
// opened. The file is the first argument after the "--", whatever it begins with, or without one
// the first that Qt does not take as its own; an empty one names none. On POSIX it is read from
// the bytes of argv (QApplication::arguments would turn those that are not UTF-8 into U+FFFD); on
// Windows from the UTF-16 command line, which argv holds in the system's code page.
class CommandLine {
public:
    CommandLine(int argc, char *argv[])
        : argc_(argc)
        , argv_(argv)
        , dash_(argc)
    {
        for (int i = 1; i < argc && dash_ == argc; ++i)
            if (std::strcmp(argv[i], "--") == 0)
                dash_ = i;
        toolkit_count = dash_;
    }

    // How many of argv's arguments QApplication is given, the program's name first; it leaves
    // there how many of them it did not take as its own.
    int toolkit_count;

    // The file, where it is known before Qt has taken its options: after a "--", or the first
    // argument when it does not begin with "-", as Qt takes only arguments that do (and the values
    // that follow some of them).
    [[nodiscard]] std::optional<FilePath> file_before_toolkit() const
    {
        if (dash_ < argc_ || (argc_ > 1 && argv_[1][0] != '-'))
            return file_after_toolkit();
        return std::nullopt;
    }

    // The file, once QApplication has taken its options out of argv.
    [[nodiscard]] std::optional<FilePath> file_after_toolkit() const
    {
#if defined(Q_OS_WIN)
        // QCoreApplication::arguments holds the UTF-16 command line, less what Qt took, only
        // when it was given all of argv.
        QStringList arguments = QCoreApplication::instance() != nullptr && dash_ == argc_
            ? QCoreApplication::arguments()
            : wide_arguments();
        if (dash_ < argc_) {
            const qsizetype dash = arguments.indexOf(QStringLiteral("--"), 1);
            arguments = dash < 0 ? QStringList() : arguments.mid(dash);
        }
        if (arguments.size() > 1 && !arguments[1].isEmpty())
            return arguments[1];
#else
        // Qt has moved what it left of its arguments to the front of argv.
        const int index = dash_ < argc_ ? dash_ + 1 : (toolkit_count > 1 ? 1 : argc_);
        if (index < argc_ && argv_[index][0] != '\0')
            return FilePath::from_bytes(argv_[index]);
#endif
        return std::nullopt;
    }

private:
    int argc_;
    char **argv_;
    int dash_; // where the first "--" stands, or argc
};

} // namespace
} // namespace kestrova

int main(int argc, char *argv[])
{
    // Where ExifTool is, found before anything else runs. Its start (Perl loading it) takes about
    // as long as Qt's own start-up (the display connection, plugins, fonts, building the window),
    // so the probe starts next and runs beside it. It is answered, and its client closed, before
    // anything is shown.
    kestrova::ExifToolProbe probe(kestrova::EXIFTOOL_PATH());
    // The first argument names a file to open or a folder to choose one in; any further ones are
    // ignored. A file's extraction starts as soon as it can, in an ExifTool of its own beside the
    // probe's, and works while the window is made and the probe answered: before Qt's own start-up
    // where the file is known by then and its ExifTool needs no event loop to start, else right
    // after it. Its time limit counts only while it is waited for, which leaves out a long wait
    // for the probe (RunningTimeLimit).
    kestrova::CommandLine command_line(argc, argv);
    const auto absolute = [](const std::optional<kestrova::FilePath> &path) {
        return path ? std::optional(path->absolute()) : std::nullopt;
    };
    std::optional<kestrova::FilePath> argument = absolute(command_line.file_before_toolkit());
    std::optional<kestrova::WindowExtraction> extraction;
    if (argument && !argument->is_folder() && kestrova::WindowExtraction::starts_before_event_loop(*argument))
        extraction.emplace(*argument);
    QApplication application(command_line.toolkit_count, argv);
    if (!argument)
        argument = absolute(command_line.file_after_toolkit());
    if (argument && !argument->is_folder() && !extraction)
        extraction.emplace(*argument);
    // The desktop entry's ID names the window on Wayland (its app id); X11's WM_CLASS stays the
    // program's name, as the entry's StartupWMClass says.
    QGuiApplication::setDesktopFileName(QStringLiteral(KESTROVA_APP_ID));
    kestrova::apply_theme(application);
    kestrova::ExifViewerApp window;
    kestrova::make_unmaximizable(window);
    kestrova::fit_to_screen(window, window.size());
    kestrova::prepare_to_show(window);
    // The box, if any, before the window.
    if (const auto box = kestrova::probe_box(probe.result()))
        box->exec();
    if (extraction)
        window.open_started(std::move(*extraction));
    else if (argument)
        // A folder: the dialog in it, once the window is on the screen.
        kestrova::on_first_expose(window, [&window, folder = *argument] {
            QMetaObject::invokeMethod(
                &window, [&window, folder] { window.open_argument(folder); }, Qt::QueuedConnection);
        });
    window.show();
    return application.exec();
}
