#pragma once

#include "cli/file_source.h"
#include "metadata/outcome.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

namespace kestrova {

// Takes an item and its outcome, in the order of the items; false stops the run.
using DeliverOutcome = std::function<bool(const DumpItem &, const ExtractionOutcome &)>;

// The items taken from a source and not yet delivered, in their order, each known by its place
// among all items of the run and each with its outcome once it has one. It delivers an outcome
// as soon as every item before it has been delivered, and takes items from the source only so
// far ahead of the one delivered next that memory stays flat however many items there are.
class OutcomeWindow {
public:
    // `files_in_commands`: how many files the commands that each of `jobs` ExifTools holds may
    // name in all.
    OutcomeWindow(FileSource &source, std::size_t jobs, std::size_t files_in_commands, const DeliverOutcome &deliver);

    // Whether an item waits to be sent and may be: takes items from the source as far as the
    // window reaches, and holds them back while the replies that wait fill their room.
    [[nodiscard]] bool next_may_be_sent();
    // Whether an item waits to be sent (past those that failed before ExifTool), and the next
    // one to send.
    [[nodiscard]] bool has_unsent();
    [[nodiscard]] const DumpItem &next_unsent();
    // The place of the next item to send, which counts as sent from now on.
    [[nodiscard]] std::size_t take_unsent();

    [[nodiscard]] const DumpItem &item(std::size_t place) const;
    // The place after the last item taken from the source.
    [[nodiscard]] std::size_t end() const { return first_place_ + entries_.size(); }

    // The outcome of an item, from a reply of `reply_size` bytes that counts towards the replies
    // that wait until it is delivered.
    void settle(std::size_t place, ExtractionOutcome outcome, qsizetype reply_size);
    void fail(std::size_t place, const QString &why);
    // Without an ExifTool, each item not yet sent fails in its turn, for `why`, and so do those
    // still to take from the source (but for their own failures).
    void fail_unsent(const QString &why);

    // Delivers the outcomes at the front of the window; whether it delivered any.
    bool deliver_ready();

    // Whether the source has ended and every item taken has been sent.
    [[nodiscard]] bool all_sent();
    // Whether delivery stopped, or every item has been delivered.
    [[nodiscard]] bool finished() const { return stopped_ || (source_ended_ && entries_.empty()); }
    [[nodiscard]] bool stopped() const { return stopped_; }

private:
    struct Entry {
        DumpItem item;
        std::optional<ExtractionOutcome> outcome;
        qsizetype reply_size = 0; // of the reply the outcome came from
    };

    void take_from_source();
    [[nodiscard]] std::size_t first_unsent();
    [[nodiscard]] Entry &at(std::size_t place) { return entries_[place - first_place_]; }

    FileSource &source_;
    const DeliverOutcome &deliver_;
    std::size_t limit_; // of the entries
    std::deque<Entry> entries_; // from the next item to deliver on, in order
    std::size_t first_place_ = 0; // the place of the front entry among all items
    std::size_t next_unsent_ = 0; // no item before this place waits to be sent a first time
    qsizetype waiting_reply_bytes_ = 0; // the reply_size of every entry
    bool source_ended_ = false;
    bool stopped_ = false;
};

} // namespace kestrova
