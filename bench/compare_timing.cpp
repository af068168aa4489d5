// The comparison of two files' rows (compare_files), and its text, by default and with all tags:
// on a photo's 417 rows and on the 96,712 rows of a 20 MB reply, each against a changed copy of
// itself (a tenth of the values changed, a twenty-fifth of the tags gone, a namespace added)
// and against the reply of another seed. Medians of RUNS.
//   compare_timing [RUNS]
#include "median.h"
#include "metadata/file_comparison.h"
#include "metadata/outcome.h"
#include "reply_generator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kestrova;

namespace {

std::size_t row_count(const TreeRows &rows)
{
    std::size_t count = rows.size();
    for (const TopLevelRow &row : rows)
        count += row.children.size();
    return count;
}

// The file edited: every tenth value changed, every twenty-fifth tag gone, a namespace of 20
// tags added.
ExtractionOutcome changed_copy(ExtractionOutcome outcome)
{
    std::size_t index = 0;
    for (TopLevelRow &row : outcome.rows) {
        std::vector<TagRow> kept;
        for (TagRow &tag : row.children) {
            ++index;
            if (index % 25 == 0)
                continue;
            if (index % 10 == 0)
                tag.value += QStringLiteral(" (edited)");
            kept.push_back(std::move(tag));
        }
        row.children = std::move(kept);
    }
    TopLevelRow &added = outcome.rows.emplace_back(TopLevelRow { QStringLiteral("XMP-kestrova"), {} });
    for (int i = 0; i < 20; ++i)
        added.children.push_back({ QStringLiteral("Edit%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("yes") });
    return outcome;
}

void measure(const char *what, const ExtractionOutcome &this_file, const ExtractionOutcome &other_file, int runs)
{
    const std::optional<FileComparison> comparison = compare_files(this_file, other_file);
    if (!comparison)
        std::abort();
    const ComparisonCounts &counts = comparison->counts;
    std::printf("%s, %zu and %zu rows: %zu different, %zu only in this file, %zu only in the other file\n", what,
        row_count(this_file.rows), row_count(other_file.rows), counts.different, counts.only_in_this_file,
        counts.only_in_other_file);
    const double rule = median_ms(runs, [&] { (void)compare_files(this_file, other_file); });
    const double differences
        = median_ms(runs, [&] { (void)comparison_text(shown_comparison(*comparison, false), u"other.jpg"); });
    const double all
        = median_ms(runs, [&] { (void)comparison_text(shown_comparison(*comparison, true), u"other.jpg"); });
    std::printf("  %-40s %9.3f ms\n", "the rule (compare_files)", rule);
    std::printf("  %-40s %9.3f ms\n", "the text of the differences", differences);
    std::printf("  %-40s %9.3f ms\n", "the text with all tags", all);
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const ExtractionOutcome photo = outcome_of_reply(bench::generate_reply({ 75'000, 5 }));
    const ExtractionOutcome other_photo = outcome_of_reply(bench::generate_reply({ 75'000, 5, 7 }));
    measure("photo-sized reply (75 kB) and a changed copy", photo, changed_copy(photo), runs * 10);
    measure("photo-sized reply and another seed's", photo, other_photo, runs * 10);
    const ExtractionOutcome big = outcome_of_reply(bench::generate_reply({ 20'000'000, 0 }));
    const ExtractionOutcome other_big = outcome_of_reply(bench::generate_reply({ 20'000'000, 0, 7 }));
    measure("20 MB reply and a changed copy", big, changed_copy(big), runs);
    measure("20 MB reply and another seed's", big, other_big, runs);
    return 0;
}
