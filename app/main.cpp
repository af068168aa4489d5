#include "exif_viewer_app.h"
#include "exiftool_path.h"
#include "extraction.h"
#include "startup.h"
#include "theme.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    kestrova::apply_theme(application);
    // ExifTool answers the probe before the window is shown; the window is built while ExifTool
    // loads, which costs about as long.
    kestrova::ExifToolProbe probe(kestrova::EXIFTOOL_PATH);
    kestrova::ExifViewerApp window;
    if (!probe.succeeded())
        kestrova::exiftool_not_found_box()->exec();
    window.show();
    return application.exec();
}
