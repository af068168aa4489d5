// What choosing the next file adds to ExifTool's own time: reading a folder of many files and
// finding the next one of a photo in the middle, in natural order (the same pass tells where
// it stands, for the label's tooltip). The folder is made anew in a temporary folder: photos
// named as a camera names them, one in twenty a sidecar of another type.
//   next_file_timing [FILES [RUNS]]
#include "app/folder_listing.h"
#include "median.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <variant>
#include <vector>

using namespace kestrova;

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
    const QTemporaryDir dir;
    std::vector<QString> names;
    for (int i = 1; i <= files; ++i)
        names.push_back(i % 20 == 0 ? QStringLiteral("IMG_%1.xmp").arg(i - 1) : QStringLiteral("IMG_%1.JPG").arg(i));
    // Created in no particular order, as a folder's entries come.
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
    }

    const FolderListing listing;
    const QString current = dir.filePath(QStringLiteral("IMG_%1.JPG").arg(files / 2 + 1));
    std::vector<double> times;
    std::variant<FolderNeighbour, NoNeighbour> found;
    for (int run = 0; run < runs; ++run) {
        times.push_back(ms_of([&] { found = listing.neighbour(current, FolderStep::Next); }));
    }
    const auto *next = std::get_if<FolderNeighbour>(&found);
    if (next == nullptr)
        return 1;
    std::printf("next file in a folder of %d files: %.1f ms (median of %d; fastest %.1f ms), to %s, %s\n", files,
        median_of(times), runs, *std::min_element(times.begin(), times.end()),
        qPrintable(QFileInfo(next->path.text()).fileName()), qPrintable(place_text(next->place)));
    return 0;
}
