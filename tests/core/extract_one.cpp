// Runs one extraction, as the viewer does, and prints its text: a process for the tests to
// kill while ExifTool works.
#include "exiftool/extraction.h"
#include "metadata/clipboard_text.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QByteArray text = kestrova::clipboard_text(kestrova::run_extraction("exiftool", argv[1]).rows).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return 0;
}
