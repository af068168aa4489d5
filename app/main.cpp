#include "exif_viewer_app.h"
#include "exiftool_path.h"
#include "startup.h"
#include "theme.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    kestrova::apply_theme(application);
    kestrova::probe_exiftool_or_report(kestrova::EXIFTOOL_PATH);
    kestrova::ExifViewerApp window;
    window.show();
    return application.exec();
}
