#include "startup.h"

#include <QLayout>
#include <QMessageBox>

namespace kestrova {

std::unique_ptr<QMessageBox> exiftool_not_found_box()
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("ExifTool Not Found"),
        QStringLiteral("EXIF Tool needs to be preinstalled and PATH added.\n\n"
                       "See the HELP in the interface if struggling to do this."),
        QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void prepare_to_show(QWidget &window)
{
    window.ensurePolished();
    if (window.layout() != nullptr)
        window.layout()->activate();
    (void)window.winId();
}

} // namespace kestrova
