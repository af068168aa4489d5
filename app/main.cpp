#include "app/exif_viewer_app.h"
#include "app/screen_fit.h"
#include "app/startup.h"
#include "app/theme.h"
#include "app/unmaximizable.h"
#include "exiftool/exiftool_path.h"
#include "exiftool/exiftool_probe.h"

#include <QApplication>
#include <QMessageBox>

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
