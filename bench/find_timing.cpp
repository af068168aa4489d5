// The find bar's cost in the window, on Qt's offscreen platform: a new text in its field, as
// typing gives it, until the tree is painted again, on the 96,712-row tree of a 20 MB reply and
// on a photo's 400 rows.
//   find_timing [RUNS]
#include "app/exif_viewer_app.h"
#include "metadata/outcome.h"
#include "reply_generator.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kestrova;

namespace {

double median_ms(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::size_t row_count(const TreeRows &rows)
{
    std::size_t count = rows.size();
    for (const TopLevelRow &row : rows)
        count += row.children.size();
    return count;
}

struct Times {
    double filtered = 0; // the rows hidden and shown, and the tree laid out again
    double painted = 0; // and the tree's rows painted
};

// The times from `before` in the field to `after`; the medians of `runs`.
Times filter_ms(ExifViewerApp &window, QLineEdit *field, const QString &before, const QString &after, int runs)
{
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("result_tree"));
    std::vector<double> filtered, painted;
    for (int i = 0; i < runs; ++i) {
        field->setText(before);
        tree->viewport()->repaint();
        QElapsedTimer timer;
        timer.start();
        field->setText(after);
        (void)tree->indexAt(QPoint(0, 0)); // lays the rows out, as painting would first
        filtered.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        tree->viewport()->repaint();
        painted.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return { median_ms(filtered), median_ms(painted) };
}

void measure(const char *what, std::size_t reply_bytes, std::size_t namespaces, int runs)
{
    const std::string reply = bench::generate_reply({ reply_bytes, namespaces });
    ExtractionOutcome outcome = outcome_of_reply(reply);
    const std::size_t rows = row_count(outcome.rows);
    ExifViewerApp window;
    window.show();
    window.show_rows(std::move(outcome));
    for (QAction *action : window.actions())
        if (action->shortcut() == QKeySequence(QKeySequence::Find))
            action->trigger();
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("find_field"));
    QCoreApplication::processEvents();
    struct Step {
        const char *name;
        QString before, after;
    };
    const Step steps[] = {
        { "none to a word found in many rows (\"date\")", {}, QStringLiteral("date") },
        { "none to a rare word (\"gpsaltitude\")", {}, QStringLiteral("gpsaltitude") },
        { "none to a word found nowhere", {}, QStringLiteral("kestrel-nowhere") },
        { "one word to another (\"date\" to \"lens\")", QStringLiteral("date"), QStringLiteral("lens") },
        { "a word typed on (\"dat\" to \"date\")", QStringLiteral("dat"), QStringLiteral("date") },
        { "a word cleared (\"date\" to none)", QStringLiteral("date"), {} },
    };
    std::printf("%s, %zu rows: filtered and laid out | and painted\n", what, rows);
    for (const Step &step : steps) {
        const Times times = filter_ms(window, field, step.before, step.after, runs);
        std::printf("  %-48s %8.2f ms | %8.2f ms\n", step.name, times.filtered, times.painted);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    measure("photo-sized reply (75 kB)", 75'000, 5, runs);
    measure("20 MB reply", 20'000'000, 0, std::max(3, runs / 2));
    return 0;
}
