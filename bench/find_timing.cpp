// The find bar's cost in the window, on Qt's offscreen platform, on the 96,712-row tree of a 20 MB
// reply and on a photo's 400 rows: a new text in its field filtered at once until the tree is
// painted again; and typing, keys coming at their own pace whatever the window is doing, as a
// keyboard's do: from each key to the field painted with its letter, and from the last key to the
// tree painted with the text's filter.
//   find_timing [RUNS]
#include "app/exif_viewer_app.h"
#include "app/find_bar.h"
#include "median.h"
#include "metadata/outcome.h"
#include "reply_generator.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace kestrova;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

std::size_t row_count(const TreeRows &rows)
{
    std::size_t count = rows.size();
    for (const TopLevelRow &row : rows)
        count += row.children.size();
    return count;
}

// Notes when the find field and the tree's rows come on the screen: at the end of each paint pass
// (an update request, in which every widget due is painted and then shown) that painted them, or
// of a paint outside one; with the field's text and the filter the tree showed then.
class PaintClock : public QApplication {
public:
    struct Shown {
        Clock::time_point at;
        QString field_text;
        QStringList filter_words;
    };

    using QApplication::QApplication;

    void watch(const QLineEdit *field, const QWidget *rows, const FindBar *bar)
    {
        field_ = field;
        rows_ = rows;
        bar_ = bar;
    }
    void forget()
    {
        field_paints.clear();
        rows_paints.clear();
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        depth_ += type == QEvent::UpdateRequest ? 1 : 0;
        const bool result = QApplication::notify(receiver, event);
        if (type == QEvent::Paint) {
            field_painted_ = field_painted_ || receiver == field_;
            rows_painted_ = rows_painted_ || receiver == rows_;
        }
        depth_ -= type == QEvent::UpdateRequest ? 1 : 0;
        if ((type == QEvent::UpdateRequest || type == QEvent::Paint) && depth_ == 0 && field_ != nullptr) {
            const Shown shown { Clock::now(), field_->text(), bar_->filter().words() };
            if (std::exchange(field_painted_, false))
                field_paints.push_back(shown);
            if (std::exchange(rows_painted_, false))
                rows_paints.push_back(shown);
        }
        return result;
    }

    std::vector<Shown> field_paints;
    std::vector<Shown> rows_paints;

private:
    const QLineEdit *field_ = nullptr;
    const QWidget *rows_ = nullptr;
    const FindBar *bar_ = nullptr;
    int depth_ = 0;
    bool field_painted_ = false;
    bool rows_painted_ = false;
};

PaintClock &paint_clock() { return *static_cast<PaintClock *>(QCoreApplication::instance()); }

struct Window {
    explicit Window(ExtractionOutcome outcome)
    {
        window.show();
        window.show_rows(std::move(outcome));
        for (QAction *action : window.actions())
            if (action->shortcut() == QKeySequence(QKeySequence::Find))
                action->trigger();
        field = window.findChild<QLineEdit *>(QStringLiteral("find_field"));
        tree = window.findChild<QTreeWidget *>(QStringLiteral("result_tree"));
        bar = static_cast<FindBar *>(window.findChild<QWidget *>(QStringLiteral("find_bar")));
        paint_clock().watch(field, tree->viewport(), bar);
        settle();
    }
    ~Window() { paint_clock().watch(nullptr, nullptr, nullptr); }

    // Runs the event loop until the tree shows the field's text and has been painted so.
    void settle() const
    {
        const QStringList words = TagFilter(field->text()).words();
        QElapsedTimer waited;
        waited.start();
        while (bar->filter().words() != words && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        tree->viewport()->repaint();
    }

    ExifViewerApp window;
    QLineEdit *field = nullptr;
    QTreeWidget *tree = nullptr;
    FindBar *bar = nullptr;
};

struct Times {
    double filtered = 0; // the rows hidden and shown, and the tree laid out again
    double painted = 0; // and the tree's rows painted
};

// The times from `before` in the field to `after`, filtered at once, without the pause that
// typing waits for; the medians of `runs`.
Times filter_ms(const Window &shown, const QString &before, const QString &after, int runs)
{
    std::vector<double> filtered, painted;
    for (int i = 0; i < runs; ++i) {
        shown.field->setText(before);
        shown.settle();
        QElapsedTimer timer;
        timer.start();
        shown.field->setText(after);
        shown.bar->apply();
        (void)shown.tree->indexAt(QPoint(0, 0)); // lays the rows out, as painting would first
        filtered.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        shown.tree->viewport()->repaint();
        painted.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return { median_of(filtered), median_of(painted) };
}

void measure_filter(const char *what, const Window &shown, std::size_t rows, int runs)
{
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
    std::printf("%s, %zu rows: a new text, filtered and laid out | and painted\n", what, rows);
    for (const Step &step : steps) {
        const Times times = filter_ms(shown, step.before, step.after, runs);
        std::printf("  %-48s %8.2f ms | %8.2f ms\n", step.name, times.filtered, times.painted);
    }
}

struct Typed {
    std::vector<double> to_field; // per key: to the field painted with its letter
    double to_tree = 0; // from the last key to the tree painted with the text's filter
};

// Types `text` into the empty field, key after key `gap` apart, from a thread of its own that posts
// each key when its time comes, as the keyboard's keys wait for a busy window; then gives the
// window the event loop until the tree has been painted with the text's filter.
Typed type_keys(const Window &shown, const QString &text, Clock::duration gap)
{
    shown.field->clear();
    shown.settle();
    paint_clock().forget();
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(20);
    std::vector<Clock::time_point> times;
    for (qsizetype i = 0; i < text.size(); ++i)
        times.push_back(start + i * gap);
    {
        std::jthread keyboard([field = shown.field, &text, &times] {
            for (std::size_t i = 0; i < times.size(); ++i) {
                std::this_thread::sleep_until(times[i]);
                const QString letter(text[static_cast<qsizetype>(i)]);
                const auto key = Qt::Key_A + (letter.toUpper()[0].unicode() - u'A');
                QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, letter));
                QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, letter));
            }
        });
        // Woken now and then, so that the loop below asks again while nothing else happens.
        QTimer tick;
        tick.start(2);
        const QStringList words = TagFilter(text).words();
        const auto done = [&] {
            return std::any_of(paint_clock().rows_paints.begin(), paint_clock().rows_paints.end(),
                [&](const PaintClock::Shown &shown) { return shown.filter_words == words; });
        };
        while (!done() || Clock::now() < times.back())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    Typed typed;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const auto &paints = paint_clock().field_paints;
        const auto painted = std::find_if(paints.begin(), paints.end(),
            [&](const PaintClock::Shown &shown) { return shown.field_text.size() > static_cast<qsizetype>(i); });
        typed.to_field.push_back(painted == paints.end() ? -1 : ms(painted->at - times[i]));
    }
    const QStringList words = TagFilter(text).words();
    const auto &paints = paint_clock().rows_paints;
    const auto filtered = std::find_if(
        paints.begin(), paints.end(), [&](const PaintClock::Shown &shown) { return shown.filter_words == words; });
    typed.to_tree = ms(filtered->at - times.back());
    return typed;
}

void measure_typing(const char *what, const Window &shown, int runs)
{
    const QString text = QStringLiteral("date");
    struct Pace {
        const char *name;
        std::chrono::milliseconds gap;
    };
    const Pace paces[] = {
        { "each key alone, 400 ms apart", std::chrono::milliseconds(400) },
        { "four quick keys, 12 ms apart", std::chrono::milliseconds(12) },
    };
    std::printf("%s: \"%s\" typed into the empty field, key to the field painted (median | max over the keys "
                "and runs) | last key to the filtered tree painted (median | max)\n",
        what, qPrintable(text));
    for (const Pace &pace : paces) {
        std::vector<double> to_field, to_tree;
        for (int i = 0; i < runs; ++i) {
            const Typed typed = type_keys(shown, text, pace.gap);
            to_field.insert(to_field.end(), typed.to_field.begin(), typed.to_field.end());
            to_tree.push_back(typed.to_tree);
        }
        std::printf("  %-32s %8.2f ms | %8.2f ms | %8.2f ms | %8.2f ms\n", pace.name, median_of(to_field),
            *std::max_element(to_field.begin(), to_field.end()), median_of(to_tree),
            *std::max_element(to_tree.begin(), to_tree.end()));
    }
}

void measure(const char *what, std::size_t reply_bytes, std::size_t namespaces, int runs)
{
    const std::string reply = bench::generate_reply({ reply_bytes, namespaces });
    ExtractionOutcome outcome = outcome_of_reply(reply);
    const std::size_t rows = row_count(outcome.rows);
    const Window shown(std::move(outcome));
    measure_filter(what, shown, rows, runs);
    measure_typing(what, shown, runs);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PaintClock application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    measure("photo-sized reply (75 kB)", 75'000, 5, runs);
    measure("20 MB reply", 20'000'000, 0, std::max(3, runs / 2));
    return 0;
}
