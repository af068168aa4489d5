// The window with tag IDs and raw values shown, on Qt's offscreen platform. The 20 MB reply read
// from its file in either form, decoded (outcome_of_reply) and its rows shown in the tree and
// painted: the plain reply with both views off, as the window shows a file without them, and the
// detailed one (ExifTool's -l -H) with both on; alternately, medians of RUNS. Each form also once
// in a process of its own, for the peak of resident memory from the reply read to its rows
// painted, and what stays with them shown, above the idle window. Then Show Value's box on long
// values: from its making to its text painted, and a repaint after its width changed.
//   views_timing PLAIN DETAILED [RUNS]
// (make_reply 20M PLAIN writes the plain reply, make_reply 20M DETAILED --detailed the other.)
#include "app/boxes.h"
#include "app/exif_viewer_app.h"
#include "median.h"
#include "metadata/outcome.h"
#include "peak_memory.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kestrova;

namespace {

std::string read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "views_timing: cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll().toStdString();
}

// The window, shown, with both views on for the detailed form; its tree.
struct Window {
    explicit Window(ReplyForm form)
    {
        window.show();
        QCoreApplication::processEvents();
        if (form == ReplyForm::Detailed)
            for (QAction *action : window.findChildren<QAction *>())
                if (action->text() == QStringLiteral("Show Tag IDs")
                    || action->text() == QStringLiteral("Show Raw Values"))
                    action->trigger();
        tree = window.findChild<QTreeWidget *>(QStringLiteral("result_tree"));
    }

    // The reply decoded, its rows shown in the tree, and the window painted with them.
    void show(const std::string &reply, ReplyForm form)
    {
        window.show_rows(outcome_of_reply(reply, {}, form));
        window.repaint();
        tree->viewport()->repaint();
    }

    ExifViewerApp window;
    QTreeWidget *tree = nullptr;
};

// One showing of `reply`, for the memory it takes: the figures in kB on standard output.
int measure_memory(const QString &path, ReplyForm form)
{
    Window window(form);
    const std::string reply = read(path);
    const long before = resident_memory_kb();
    reset_peak_memory();
    window.show(reply, form);
    std::printf("%ld %ld %d\n", peak_memory_kb() - before, resident_memory_kb() - before, window.tree->columnCount());
    return 0;
}

struct Memory {
    double peak_mb = 0;
    double shown_mb = 0;
    int columns = 0;
};

Memory memory_of(const char *program, const QString &path, ReplyForm form)
{
    QProcess process;
    process.start(QString::fromLocal8Bit(program),
        { QStringLiteral("--memory"), path,
            form == ReplyForm::Detailed ? QStringLiteral("detailed") : QString("plain") });
    process.waitForFinished(-1);
    const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3)
        return {};
    return { figures[0].toDouble() / 1024, figures[1].toDouble() / 1024, figures[2].toInt() };
}

// Show Value's box on `value`: made, shown and its text painted; then its width changed.
void value_box(const char *what, const QString &value, ExifViewerApp &window, int runs)
{
    std::vector<double> shown;
    std::vector<double> resized;
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<ValueBox> box;
        QPlainTextEdit *text = nullptr;
        shown.push_back(ms_of([&] {
            box = std::make_unique<ValueBox>(QStringLiteral("XMP:XMP-kv:Observations"), value, &window);
            box->show();
            text = box->findChild<QPlainTextEdit *>();
            text->viewport()->repaint();
        }));
        resized.push_back(ms_of([&] {
            box->resize(box->width() - 80, box->height());
            QCoreApplication::processEvents();
            text->viewport()->repaint();
        }));
    }
    std::printf("Show Value, %s (%.2f million characters): shown and painted %.1f ms, its width changed and "
                "painted again %.1f ms\n",
        what, static_cast<double>(value.size()) / 1e6, median_of(shown), median_of(resized));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--memory")
        return measure_memory(QString::fromLocal8Bit(argv[2]),
            QByteArray(argv[3]) == "detailed" ? ReplyForm::Detailed : ReplyForm::Plain);
    if (argc < 3) {
        std::fprintf(stderr, "usage: views_timing PLAIN DETAILED [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
    const QString plain_path = QString::fromLocal8Bit(argv[1]);
    const QString detailed_path = QString::fromLocal8Bit(argv[2]);

    // Memory first, each in a process of its own.
    const Memory plain_memory = memory_of(argv[0], plain_path, ReplyForm::Plain);
    const Memory detailed_memory = memory_of(argv[0], detailed_path, ReplyForm::Detailed);

    Window plain_window(ReplyForm::Plain);
    Window views_window(ReplyForm::Detailed);
    std::vector<double> plain_times;
    std::vector<double> detailed_times;
    for (int i = 0; i < runs; ++i) { // alternately, so that both see the same machine
        plain_times.push_back(ms_of([&] { plain_window.show(read(plain_path), ReplyForm::Plain); }));
        detailed_times.push_back(ms_of([&] { views_window.show(read(detailed_path), ReplyForm::Detailed); }));
    }
    const double plain_ms = median_of(plain_times);
    const double detailed_ms = median_of(detailed_times);
    if (!peak_memory_means_something)
        std::printf("(memory under AddressSanitizer means nothing)\n");
    std::printf("plain reply, views off (%d columns): read, decoded, shown and painted %.1f ms; memory peak +%.1f MB, "
                "shown +%.1f MB\n",
        plain_memory.columns, plain_ms, plain_memory.peak_mb, plain_memory.shown_mb);
    std::printf("reply with -l -H, IDs and raw values shown (%d columns): %.1f ms, x%.2f; memory peak +%.1f MB, shown "
                "+%.1f MB\n",
        detailed_memory.columns, detailed_ms, detailed_ms / plain_ms, detailed_memory.peak_mb,
        detailed_memory.shown_mb);

    // A list of 1,000 long texts, 13 million characters, as viewer_timing's long value; and a
    // maker note of 38,356 characters, as ExifTool prints one: numbers between blanks.
    QString list = QStringLiteral("['");
    const QString text = QStringLiteral("Kestrel hovering over the meadow at dawn, wind from the west. ").repeated(210);
    for (int i = 0; i < 1000; ++i)
        list += (i != 0 ? QStringLiteral("', '") : QString()) + text;
    list += QStringLiteral("']");
    QString note;
    for (int i = 0; note.size() < 38'356; ++i)
        note += QString::number(i * 7919 % 65536) + u' ';
    note.truncate(38'356);
    value_box("a maker note", note, plain_window.window, runs);
    value_box("a list", list, plain_window.window, std::max(3, runs / 3));
    return 0;
}
