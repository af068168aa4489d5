// The engine on the same reply in both forms, each read from its file: ExifTool's "-j" (plain)
// and "-l -H -j" (detailed, each tag an object with its ID and raw value), decoded and turned
// into rows by outcome_of_reply. Prints for each the median of RUNS runs, and the peak of
// resident memory while it decodes and builds the rows, above what the process held with the
// reply read; then the detailed form's time over the plain form's.
//   detailed_reply_timing PLAIN_FILE DETAILED_FILE [RUNS]
// make_reply SIZE FILE writes a plain reply, make_reply SIZE FILE --detailed the same detailed.
#include "median.h"
#include "metadata/outcome.h"
#include "peak_memory.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace kestrova;

namespace {

struct Figures {
    double median_ms = 0;
    long peak_kb = 0; // above the reply read
    long rows_kb = 0; // the outcome held, above the reply read
    std::size_t tags = 0;
    std::size_t ids = 0;
    std::size_t raw_values = 0;
};

// The first run, in a child process of its own, so that the memory that one form's run leaves to
// the allocator does not hide the other's: how much memory it takes, and what it gives.
void first_run(const std::string &reply, ReplyForm form, Figures &figures)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return;
    const pid_t child = ::fork();
    if (child == 0) {
        const long before = resident_memory_kb();
        reset_peak_memory();
        Figures measured;
        const ExtractionOutcome outcome = outcome_of_reply(reply, {}, form);
        measured.peak_kb = peak_memory_kb() - before;
        measured.rows_kb = resident_memory_kb() - before;
        if (outcome.kind != ExtractionOutcome::Kind::Grouped)
            std::fprintf(stderr, "detailed_reply_timing: not grouped rows: %s\n", qPrintable(outcome.rows.at(0).text));
        for (const TopLevelRow &row : outcome.rows) {
            for (const TagRow &tag : row.children) {
                ++measured.tags;
                measured.ids += tag.id() ? 1 : 0;
                measured.raw_values += tag.raw_value() ? 1 : 0;
            }
        }
        const bool sent = ::write(channel[1], &measured, sizeof measured) == static_cast<ssize_t>(sizeof measured);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    if (child > 0 && ::read(channel[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures))
        std::fprintf(stderr, "detailed_reply_timing: the measuring child gave nothing\n");
    ::close(channel[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
}

double run_time(const std::string &reply, ReplyForm form)
{
    QElapsedTimer timer;
    timer.start();
    const ExtractionOutcome outcome = outcome_of_reply(reply, {}, form);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6; // freeing the rows not included
}

bool read(const char *path, std::string &out)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll().toStdString();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: detailed_reply_timing PLAIN_FILE DETAILED_FILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
    std::string plain;
    std::string detailed;
    if (!read(argv[1], plain) || !read(argv[2], detailed)) {
        std::fprintf(stderr, "detailed_reply_timing: cannot read the replies\n");
        return 1;
    }
    // Memory first, before any run here has left memory to the allocator that the children share.
    Figures a;
    Figures b;
    first_run(plain, ReplyForm::Plain, a);
    first_run(detailed, ReplyForm::Detailed, b);
    // Alternately, so that both see the same machine.
    std::vector<double> plain_times;
    std::vector<double> detailed_times;
    for (int i = 0; i < runs; ++i) {
        plain_times.push_back(run_time(plain, ReplyForm::Plain));
        detailed_times.push_back(run_time(detailed, ReplyForm::Detailed));
    }
    a.median_ms = median_of(plain_times);
    b.median_ms = median_of(detailed_times);
    if (!peak_memory_means_something)
        std::printf("(memory under AddressSanitizer means nothing)\n");
    std::printf("plain reply    %6.1f MB, %zu tags: %8.3f ms; memory peak +%.1f MB, rows +%.1f MB\n",
        static_cast<double>(plain.size()) / 1e6, a.tags, a.median_ms, static_cast<double>(a.peak_kb) / 1024,
        static_cast<double>(a.rows_kb) / 1024);
    std::printf("detailed reply %6.1f MB (x%.2f), %zu tags, %zu IDs, %zu raw values: %8.3f ms; memory peak +%.1f MB, "
                "rows +%.1f MB\n",
        static_cast<double>(detailed.size()) / 1e6,
        static_cast<double>(detailed.size()) / static_cast<double>(plain.size()), b.tags, b.ids, b.raw_values,
        b.median_ms, static_cast<double>(b.peak_kb) / 1024, static_cast<double>(b.rows_kb) / 1024);
    std::printf("detailed over plain: x%.2f the time, x%.2f the peak memory\n", b.median_ms / a.median_ms,
        static_cast<double>(b.peak_kb) / static_cast<double>(a.peak_kb));
    return 0;
}
