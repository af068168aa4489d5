#include "cli/outcome_window.h"

#include <algorithm>
#include <utility>

namespace kestrova {
namespace {

// Items may be taken from the source ahead of the one delivered next by this many for each
// ExifTool, no more: those sent and answered, and those still to send. Files differ in
// ExifTool's time, and a busy machine holds one ExifTool back now and then: with less room than
// 16 answered ahead for each ExifTool, the others then stop for want of files (measured on 15
// processors: with 4 items each, every ExifTool waited for want of files 7 to 10 % of its
// time); the rest fills the commands in each ExifTool's stream and tells how many files each
// command may take.
constexpr std::size_t answered_ahead_per_exiftool = 16;

// And the replies of the outcomes that wait for their turn may have been this large in all, no
// more: with replies of a megabyte (large sidecars, long videos), the count alone would let
// hundreds of megabytes wait behind one slow file.
constexpr qsizetype waiting_replies_limit = 32 * 1024 * 1024;

} // namespace

OutcomeWindow::OutcomeWindow(
    FileSource &source, std::size_t jobs, std::size_t files_in_commands, const DeliverOutcome &deliver)
    : source_(source)
    , deliver_(deliver)
    , limit_((answered_ahead_per_exiftool + files_in_commands) * jobs)
{
}

bool OutcomeWindow::next_may_be_sent()
{
    take_from_source();
    return waiting_reply_bytes_ < waiting_replies_limit && has_unsent();
}

bool OutcomeWindow::has_unsent() { return first_unsent() != end(); }

const DumpItem &OutcomeWindow::next_unsent() { return at(first_unsent()).item; }

std::size_t OutcomeWindow::take_unsent()
{
    const std::size_t place = first_unsent();
    ++next_unsent_;
    return place;
}

const DumpItem &OutcomeWindow::item(std::size_t place) const { return entries_[place - first_place_].item; }

void OutcomeWindow::settle(std::size_t place, ExtractionOutcome outcome, qsizetype reply_size)
{
    Entry &entry = at(place);
    entry.outcome = std::move(outcome);
    entry.reply_size = reply_size;
    waiting_reply_bytes_ += reply_size;
}

void OutcomeWindow::fail(std::size_t place, const QString &why) { at(place).outcome = failed_outcome(why); }

void OutcomeWindow::fail_unsent(const QString &why)
{
    for (std::size_t place = first_unsent(); place != end(); ++place)
        if (!at(place).outcome)
            at(place).outcome = failed_outcome(why);
    while (entries_.size() < limit_ && !source_ended_ && !stopped_) {
        std::optional<DumpItem> item = source_.next();
        if (!item) {
            source_ended_ = true;
            return;
        }
        const QString failure = item->failure.value_or(why);
        entries_.push_back({ std::move(*item), failed_outcome(failure) });
    }
}

bool OutcomeWindow::deliver_ready()
{
    bool delivered = false;
    while (!stopped_ && !entries_.empty() && entries_.front().outcome) {
        const Entry entry = std::move(entries_.front());
        entries_.pop_front();
        ++first_place_;
        waiting_reply_bytes_ -= entry.reply_size;
        delivered = true;
        stopped_ = !deliver_(entry.item, *entry.outcome);
    }
    return delivered;
}

bool OutcomeWindow::all_sent() { return source_ended_ && !has_unsent(); }

void OutcomeWindow::take_from_source()
{
    while (entries_.size() < limit_ && !source_ended_) {
        std::optional<DumpItem> item = source_.next();
        if (!item) {
            source_ended_ = true;
            return;
        }
        entries_.push_back({ std::move(*item), {} });
        if (const std::optional<QString> &failure = entries_.back().item.failure)
            entries_.back().outcome = failed_outcome(*failure);
    }
}

// Past those that failed before ExifTool.
std::size_t OutcomeWindow::first_unsent()
{
    next_unsent_ = std::max(next_unsent_, first_place_);
    while (next_unsent_ != end() && at(next_unsent_).outcome)
        ++next_unsent_;
    return next_unsent_;
}

} // namespace kestrova
