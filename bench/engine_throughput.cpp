// Times the whole engine (outcome_of_reply + clipboard_text) on one reply file, to be set
// beside reference.py on the same file:
//   engine_throughput FILE [--runs N] [--text OUT]
// Prints the median and the fastest of N runs (default 15) in MB/s, with MB meaning 10^6
// bytes, as reference.py does: once by the wall clock, once by the process's CPU time, which
// a busy machine disturbs less. Reading the file is not timed; freeing what a run made, but
// the final text, is. --text writes the clipboard text as UTF-8 to OUT, for a byte-wise
// comparison with the text reference.py writes.

#include "metadata/clipboard_text.h"
#include "metadata/outcome.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <time.h>

namespace {

int usage()
{
    std::cerr << "usage: engine_throughput FILE [--runs N] [--text OUT]\n";
    return 2;
}

double cpu_seconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString run_engine(std::string_view reply, kestrova::ExtractionOutcome::Kind &kind, std::size_t &tags)
{
    const kestrova::ExtractionOutcome outcome = kestrova::outcome_of_reply(reply);
    kind = outcome.kind;
    tags = 0;
    for (const kestrova::TopLevelRow &row : outcome.rows)
        tags += row.children.size();
    return kestrova::clipboard_text(outcome.rows);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    const std::string path = argv[1];
    int runs = 15;
    std::string text_path;
    for (int i = 2; i < argc; i += 2) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string_view value = argv[i + 1];
        if (option == "--runs") {
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), runs);
            if (error != std::errc() || end != value.data() + value.size() || runs < 1)
                return usage();
        } else if (option == "--text") {
            text_path = value;
        } else {
            return usage();
        }
    }

    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::string reply;
    if (file) {
        reply.resize(static_cast<std::size_t>(file.tellg()));
        file.seekg(0);
        file.read(reply.data(), static_cast<std::streamsize>(reply.size()));
    }
    if (!file) {
        std::cerr << "engine_throughput: cannot read " << path << '\n';
        return 1;
    }

    kestrova::ExtractionOutcome::Kind kind {};
    std::size_t tags = 0;
    // One untimed run first: it warms the caches and the allocator, and gives the text.
    const QString text = run_engine(reply, kind, tags);
    if (kind != kestrova::ExtractionOutcome::Kind::Grouped)
        std::cerr << "engine_throughput: the reply gives a status row, not grouped rows: " << text.toStdString()
                  << '\n';
    if (!text_path.empty()) {
        const QByteArray utf8 = text.toUtf8();
        std::ofstream out(text_path, std::ios::binary);
        out.write(utf8.constData(), utf8.size());
        out.close();
        if (!out) {
            std::cerr << "engine_throughput: cannot write " << text_path << '\n';
            return 1;
        }
    }

    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        const double cpu_start = cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        QString result = run_engine(reply, kind, tags);
        const auto stop = std::chrono::steady_clock::now();
        const double cpu_stop = cpu_seconds();
        wall.push_back(std::chrono::duration<double>(stop - start).count());
        cpu.push_back(cpu_stop - cpu_start);
        if (result.size() != text.size()) {
            std::cerr << "engine_throughput: runs disagree\n";
            return 1;
        }
    }
    const double megabytes = static_cast<double>(reply.size()) / 1e6;
    const double wall_median = median_of(wall);
    const double cpu_median = median_of(cpu);
    const double wall_fastest = *std::min_element(wall.begin(), wall.end());

    char line[320];
    std::snprintf(line, sizeof line,
        "engine (C++): %zu bytes, %zu tags shown, %d runs: wall median %.3f ms = %.1f MB/s "
        "(fastest %.3f ms = %.1f MB/s); CPU median %.3f ms = %.1f MB/s\n",
        reply.size(), tags, runs, wall_median * 1e3, megabytes / wall_median, wall_fastest * 1e3,
        megabytes / wall_fastest, cpu_median * 1e3, megabytes / cpu_median);
    std::cout << line;
    return 0;
}
