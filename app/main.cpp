#include "exif_viewer_app.h"
#include "exiftool_path.h"
#include "extraction.h"
#include "startup.h"
#include "theme.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    // ExifTool's start (Perl loading it) takes about as long as Qt's own start-up (the display
    // connection, plugins, fonts, building the window), so the probe starts first and runs beside
    // it. It is answered, and its client closed, before anything is shown.
    kestrova::ExifToolProbe probe(kestrova::EXIFTOOL_PATH);
    QApplication application(argc, argv);
    kestrova::apply_theme(application);
    kestrova::ExifViewerApp window;
    kestrova::prepare_to_show(window);
    if (const auto box = kestrova::probe_box(probe.result()))
        box->exec();
    window.show();
    return application.exec();
}
