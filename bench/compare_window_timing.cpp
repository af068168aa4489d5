// "Compare With Previous File" in the window, on Qt's offscreen platform with the real ExifTool:
// from the menu's action to the comparison painted in the tree, the rows of both files already
// held. ExifTool reads the two files once, as the window opens them; then the search path is
// emptied, so that a comparison that ran ExifTool again would fail, and the bar would say so.
//   compare_window_timing PHOTO OTHER [RUNS]
#include "app/exif_viewer_app.h"
#include "exiftool/file_path.h"
#include "median.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kestrova;

namespace {

QAction *action(const ExifViewerApp &window, const QString &text)
{
    for (QAction *candidate : window.actions())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

// Paints the window now, the tree's rows included (they lie in its viewport).
void paint(ExifViewerApp &window)
{
    window.repaint();
    window.findChild<QTreeWidget *>(QStringLiteral("result_tree"))->viewport()->repaint();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: compare_window_timing PHOTO OTHER [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
    ExifViewerApp window;
    window.show();
    window.open_argument(FilePath::from_bytes(argv[2]));
    window.open_argument(FilePath::from_bytes(argv[1]));
    qputenv("PATH", "");
    QAction *compare = action(window, QStringLiteral("Compare With Previous File"));
    auto *counts = window.findChild<QLabel *>(QStringLiteral("compare_counts"));
    auto *close = window.findChild<QToolButton *>(QStringLiteral("compare_close"));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("result_tree"));
    int rows = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows += 1 + tree->topLevelItem(i)->childCount();
    paint(window);

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        times.push_back(ms_of([&] {
            compare->trigger();
            paint(window);
        }));
        if (!counts->text().startsWith(QStringLiteral("Compared with "))) {
            std::fprintf(stderr, "not compared: %s\n", qPrintable(counts->text()));
            return 1;
        }
        close->click();
        paint(window);
    }
    std::printf("\"Compare With Previous File\", %s (%d rows) with %s, no ExifTool run: %.2f ms to the comparison "
                "painted (median of %d; fastest %.2f ms); %s\n",
        qPrintable(QFileInfo(QString::fromLocal8Bit(argv[1])).fileName()), rows,
        qPrintable(QFileInfo(QString::fromLocal8Bit(argv[2])).fileName()), median_of(times), runs,
        *std::min_element(times.begin(), times.end()), qPrintable(counts->text()));
    return 0;
}
