// Throughput of each stage of the metadata engine on generated replies of 10 KB, 1 MB and
// 20 MB. Every benchmark reports the reply's bytes as its bytes processed, so that the
// bytes_per_second column of all stages can be read side by side (Google Benchmark counts
// 1024-based units there: its "M/s" is MiB/s), and the tags of the reply as its items.
//
// The stages:
//   decode         decode_json on the whole reply
//   group+order    group_metadata + ordered_rows on the decoded metadata object (this
//                  includes each value's display text and the QString conversions)
//   decode+group+order   the two above in one go, with no copy in between
//   value-text     value_text on every value of the decoded metadata object: the Value
//                  column's text, as ordered_rows makes it
//   clipboard      clipboard_text over the finished rows
//   engine         outcome_of_reply + clipboard_text: the whole work for one reply
//
// Each timed iteration includes freeing what it made, as the application frees it too.
//
// group_metadata consumes its object, so each iteration needs a fresh one. Decoding it
// inside the loop would time decode as well, and copying it inside the loop would add the
// cost of a deep copy of the whole tree; so the copy is made with the timer paused. A
// copy made just before is as warm in the cache as a freshly decoded tree would be, so this
// is neither kinder nor harsher than the real sequence. As a cross-check, "decode+group+order"
// minus "decode" gives the same stage without any paused timer.

#include "reply_generator.h"

#include "metadata/clipboard_text.h"
#include "metadata/grouping.h"
#include "metadata/json_reader.h"
#include "metadata/outcome.h"
#include "metadata/value_text.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace kestrova;

struct Input {
    std::string name;
    std::size_t target_bytes;
};

const std::array<Input, 3> inputs = { { { "10KB", 10'000 }, { "1MB", 1'000'000 }, { "20MB", 20'000'000 } } };

// Each reply is generated once, on first use.
const std::string &reply_of(std::size_t target_bytes)
{
    static std::map<std::size_t, std::string> replies;
    auto it = replies.find(target_bytes);
    if (it == replies.end())
        it = replies.emplace(target_bytes, bench::generate_reply({ target_bytes })).first;
    return it->second;
}

// The metadata object of a reply (element [0] of the array), with the document its texts live in.
struct Metadata {
    JsonDocument document;
    const JsonObject &object() const
    {
        return std::get<JsonObject>(std::get<JsonArray>(document.root.data).front().data);
    }
};

Metadata metadata_of(const std::string &reply) { return { decode_json(reply) }; }

void report(benchmark::State &state, const std::string &reply, std::size_t tags)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(reply.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(tags));
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
    state.counters["tags"] = static_cast<double>(tags);
}

void decode(benchmark::State &state, std::size_t target_bytes)
{
    const std::string &reply = reply_of(target_bytes);
    const std::size_t tags = metadata_of(reply).object().size();
    for (auto _ : state) {
        JsonDocument document = decode_json(reply);
        benchmark::DoNotOptimize(document);
    }
    report(state, reply, tags);
}

void group_and_order(benchmark::State &state, std::size_t target_bytes)
{
    const std::string &reply = reply_of(target_bytes);
    const Metadata decoded = metadata_of(reply);
    const JsonObject &metadata = decoded.object();
    for (auto _ : state) {
        state.PauseTiming();
        JsonObject fresh = metadata;
        state.ResumeTiming();
        TreeRows rows = ordered_rows(group_metadata(std::move(fresh)));
        benchmark::DoNotOptimize(rows);
    }
    report(state, reply, metadata.size());
}

void decode_group_and_order(benchmark::State &state, std::size_t target_bytes)
{
    const std::string &reply = reply_of(target_bytes);
    const std::size_t tags = metadata_of(reply).object().size();
    for (auto _ : state) {
        JsonDocument decoded = decode_json(reply);
        auto &object = std::get<JsonObject>(std::get<JsonArray>(decoded.root.data).front().data);
        TreeRows rows = ordered_rows(group_metadata(std::move(object)));
        benchmark::DoNotOptimize(rows);
    }
    report(state, reply, tags);
}

void value_texts(benchmark::State &state, std::size_t target_bytes)
{
    const std::string &reply = reply_of(target_bytes);
    const Metadata decoded = metadata_of(reply);
    const JsonObject &metadata = decoded.object();
    for (auto _ : state) {
        qsizetype total = 0;
        for (const JsonMember &member : metadata) {
            QString text = value_text(member.second);
            total += text.size();
            benchmark::DoNotOptimize(text);
        }
        benchmark::DoNotOptimize(total);
    }
    report(state, reply, metadata.size());
}

void clipboard(benchmark::State &state, std::size_t target_bytes)
{
    const std::string &reply = reply_of(target_bytes);
    const Metadata decoded = metadata_of(reply);
    const JsonObject &metadata = decoded.object();
    const TreeRows rows = ordered_rows(group_metadata(metadata));
    for (auto _ : state) {
        QString text = clipboard_text(rows);
        benchmark::DoNotOptimize(text);
    }
    report(state, reply, metadata.size());
}

void engine(benchmark::State &state, std::size_t target_bytes)
{
    const std::string &reply = reply_of(target_bytes);
    const std::size_t tags = metadata_of(reply).object().size();
    if (outcome_of_reply(reply).kind != ExtractionOutcome::Kind::Grouped)
        throw std::runtime_error("the generated reply does not group");
    for (auto _ : state) {
        const ExtractionOutcome outcome = outcome_of_reply(reply);
        QString text = clipboard_text(outcome.rows);
        benchmark::DoNotOptimize(text);
    }
    report(state, reply, tags);
}

} // namespace

int main(int argc, char **argv)
{
    using Stage = void (*)(benchmark::State &, std::size_t);
    const std::array<std::pair<const char *, Stage>, 6> stages = { {
        { "decode", decode },
        { "group+order", group_and_order },
        { "decode+group+order", decode_group_and_order },
        { "value-text", value_texts },
        { "clipboard", clipboard },
        { "engine", engine },
    } };
    for (const auto &[stage_name, stage] : stages) {
        for (const Input &input : inputs) {
            const std::size_t target = input.target_bytes;
            benchmark::RegisterBenchmark((std::string(stage_name) + "/" + input.name).c_str(),
                [stage, target](benchmark::State &state) { stage(state, target); })
                ->Unit(target >= 1'000'000 ? benchmark::kMillisecond : benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
