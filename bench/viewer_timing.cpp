// The viewer's own costs, measured in-process on Qt's offscreen platform with the real ExifTool:
// per file (dialog answer to painted tree) against ExifTool's own run on that file, a repaint with
// a huge value shown, filling and clearing the tree with many rows, and resident memory.
//   viewer_timing PHOTO BIG_FILE REPLY_20MB [RUNS]
#include "app/exif_viewer_app.h"
#include "exiftool/exiftool_client.h"
#include "exiftool/extraction.h"
#include "exiftool/file_path.h"
#include "median.h"
#include "metadata/outcome.h"
#include "peak_memory.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kestrova;

namespace {

// Paints the window now, the tree's rows included: repainting a widget paints none of the
// children that cover it, and the rows lie in the tree's viewport.
QTreeWidget *tree(const ExifViewerApp &window)
{
    return window.findChild<QTreeWidget *>(QStringLiteral("result_tree"));
}

void paint(ExifViewerApp &window)
{
    window.repaint();
    tree(window)->viewport()->repaint();
}

// The viewer's own command, run by hand.
QByteArray exiftool_reply(const QString &file)
{
    QStringList arguments;
    for (const QByteArray &argument : exiftool_command(extraction_arguments(path_bytes(file))))
        arguments << QFile::decodeName(argument);
    QProcess process;
    process.start("exiftool", arguments);
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}

void exiftool_alone(const QString &file) { (void)exiftool_reply(file); }

// ExifTool's own time varies by a tenth from run to run on a shared machine, more than the
// viewer adds; so the viewer's own part (decoding the reply, filling and painting the tree) is
// also timed alone, on ExifTool's reply, and added to ExifTool's median.
void per_file(const char *what, ExifViewerApp &window, const QString &file, int runs)
{
    window.set_file_chooser([&](auto...) { return file; });
    std::vector<double> own, viewer;
    for (int i = 0; i < runs; ++i) { // interleaved, so that both see the same machine
        own.push_back(ms_of([&] { exiftool_alone(file); }));
        viewer.push_back(ms_of([&] {
            window.select_file();
            paint(window);
        }));
    }
    const QByteArray reply = exiftool_reply(file);
    const double added = median_ms(runs, [&] {
        const ExtractionOutcome outcome
            = outcome_of_reply(std::string_view(reply.constData(), static_cast<std::size_t>(reply.size())));
        window.show_rows(outcome);
        paint(window);
    });
    const double o = median_of(own), v = median_of(viewer);
    std::printf("%-26s exiftool %7.1f ms | viewer's own part %6.1f ms: +%.1f ms, x%.3f | whole path %7.1f ms, x%.3f\n",
        what, o, added, added, (o + added) / o, v, v / o);
}

// A value of 13 MB in one cell, as a PNG whose XMP holds a list of 1,000 long texts gives: its
// group expanded, the tree repainted.
void long_value_repaint(ExifViewerApp &window, int runs)
{
    QByteArray reply = R"([{"SourceFile":"long.png","XMP:XMP-kv:Observations":[)";
    const QByteArray text = QByteArray("Kestrel hovering over the meadow at dawn, wind from the west. ").repeated(210);
    for (int i = 0; i < 1000; ++i)
        reply += (i ? ",\"" : "\"") + text + '"';
    reply += "]}]";
    const ExtractionOutcome outcome
        = outcome_of_reply(std::string_view(reply.constData(), static_cast<std::size_t>(reply.size())));
    window.show_rows(outcome);
    tree(window)->expandAll();
    qsizetype longest = 0;
    for (const TopLevelRow &row : outcome.rows)
        for (const TagRow &tag : row.children)
            longest = std::max(longest, tag.value.size());
    const double repaint = median_ms(runs, [&] { tree(window)->viewport()->repaint(); });
    std::printf("tree repainted with a value of %.1f million characters shown: %.1f ms\n",
        static_cast<double>(longest) / 1e6, repaint);
    tree(window)->clear();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: viewer_timing PHOTO BIG_FILE REPLY_20MB [RUNS]\n");
        return 2;
    }
    const int runs = argc > 4 ? std::atoi(argv[4]) : 11;
    ExifViewerApp window;
    window.show();
    QCoreApplication::processEvents();
    const long idle_kb = resident_memory_kb();

    per_file("per file, typical photo", window, QString::fromLocal8Bit(argv[1]), runs);
    per_file("per file, large reply", window, QString::fromLocal8Bit(argv[2]), std::max(3, runs / 3));

    long_value_repaint(window, std::max(3, runs / 3));

    std::size_t rows = 0;
    qsizetype reply_size = 0;
    std::vector<double> fills, clears;
    {
        QFile reply_file(QString::fromLocal8Bit(argv[3]));
        reply_file.open(QIODevice::ReadOnly);
        const QByteArray reply = reply_file.readAll();
        reply_size = reply.size();
        const ExtractionOutcome outcome
            = outcome_of_reply(std::string_view(reply.constData(), static_cast<std::size_t>(reply.size())));
        for (const TopLevelRow &row : outcome.rows)
            rows += 1 + row.children.size();
        for (int i = 0; i < 5; ++i) {
            fills.push_back(ms_of([&] {
                window.show_rows(outcome);
                paint(window);
            }));
            clears.push_back(ms_of([&] {
                tree(window)->clear();
                paint(window);
            }));
        }
        window.show_rows(outcome);
        paint(window);
    }
    std::printf("tree of %zu rows: fill and paint %.1f ms, clear and paint %.1f ms\n", rows, median_of(fills),
        median_of(clears));
    const long shown_kb = resident_memory_kb();
    std::printf("memory: idle %ld kB; with the %.1f MB reply shown %ld kB, %.2f x the reply above idle\n", idle_kb,
        static_cast<double>(reply_size) / 1e6, shown_kb,
        static_cast<double>(shown_kb - idle_kb) * 1024.0 / static_cast<double>(reply_size));
    return 0;
}
