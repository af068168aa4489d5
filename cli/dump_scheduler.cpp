#include "cli/dump_scheduler.h"

#include "cli/shared_commands.h"
#include "exiftool/exiftool_session.h"
#include "exiftool/extraction.h"

#include <QEventLoop>

#include <algorithm>
#include <deque>
#include <map>
#include <string_view>

namespace kestrova {
namespace {

class Scheduler {
public:
    Scheduler(FileSource &source, ExifToolSessions &sessions, std::size_t jobs, const DeliverOutcome &deliver)
        : source_(source)
        , sessions_(sessions)
        , jobs_(jobs)
        , commands_(jobs)
        , listening_(jobs)
        , can_start_(jobs, true)
        , deliver_(deliver)
    {
    }

    bool run()
    {
        advance();
        if (!done())
            loop_.exec();
        return !stopped_;
    }

private:
    struct Entry {
        DumpItem item;
        std::optional<ExtractionOutcome> outcome;
        qsizetype reply_size = 0; // of the reply the outcome came from
    };

    // Items may be taken from the source ahead of the one delivered next by this many, no
    // more: those sent and answered, and those still to send. Files differ in ExifTool's time,
    // and a busy machine holds one ExifTool back now and then: with less room than 16 answered
    // ahead for each ExifTool, the others then stop for want of files (measured on 15
    // processors: with 4 items each, every ExifTool waited for want of files 7 to 10 % of its
    // time); the rest fills the commands in each ExifTool's stream and tells how many files
    // each command may take.
    std::size_t window_limit() const { return (16 + commands_per_session * max_files_per_command) * jobs_; }
    // And the replies of the outcomes that wait for their turn may have been this large in all,
    // no more: with replies of a megabyte (large sidecars, long videos), the count alone would
    // let hundreds of megabytes wait behind one slow file.
    static constexpr qsizetype waiting_replies_limit = 32 * 1024 * 1024;
    bool room_for_more() const { return waiting_reply_bytes_ < waiting_replies_limit; }
    // Each ExifTool has two more commands waiting in its stream while it reads one, so that it
    // never waits for this program between two, even when a busy machine keeps this program
    // from reading a reply at once.
    static constexpr std::size_t commands_per_session = 3;

    bool done() const { return stopped_ || (source_ended_ && window_.empty()); }

    bool no_slot_can_start() const { return std::find(can_start_.begin(), can_start_.end(), true) == can_start_.end(); }

    void advance()
    {
        do
            send_more();
        while (deliver_ready());
        end_idle_exiftools();
        if (done())
            loop_.quit();
    }

    // Once every file has been sent, an ExifTool that has answered all of its files ends while
    // the others still read theirs, rather than all at the end. (Should a file come back to be
    // sent again, its session starts a fresh ExifTool.)
    void end_idle_exiftools()
    {
        if (!source_ended_ || !retries_.empty() || first_unsent() != end_sequence())
            return;
        for (std::size_t slot = 0; slot < jobs_; ++slot)
            if (listening_[slot] && commands_[slot] == 0)
                sessions_.at(slot).begin_ending();
    }

    // First one command for each ExifTool, so that few files are spread over them all, then
    // the second; files whose ExifTool could not start before any others.
    void send_more()
    {
        if (no_slot_can_start()) {
            fail_the_rest();
            return;
        }
        for (std::size_t depth = 1; depth <= commands_per_session; ++depth) {
            for (std::size_t slot = 0; slot < jobs_; ++slot) {
                while (can_start_[slot] && commands_[slot] < depth && !stopped_) {
                    if (!retries_.empty()) {
                        send(slot, { retries_.front() });
                        retries_.pop_front();
                    } else if (take_from_source(); room_for_more() && first_unsent() != end_sequence()) {
                        send(slot, next_files());
                    } else {
                        break;
                    }
                }
            }
        }
    }

    std::size_t end_sequence() const { return first_sequence_ + window_.size(); }
    Entry &at(std::size_t sequence) { return window_[sequence - first_sequence_]; }

    // The place of the first item not yet sent, past those that failed before ExifTool.
    std::size_t first_unsent()
    {
        next_unsent_ = std::max(next_unsent_, first_sequence_);
        while (next_unsent_ != end_sequence() && at(next_unsent_).outcome)
            ++next_unsent_;
        return next_unsent_;
    }

    void take_from_source()
    {
        while (window_.size() < window_limit() && !source_ended_) {
            std::optional<DumpItem> item = source_.next();
            if (!item) {
                source_ended_ = true;
                return;
            }
            window_.push_back({ std::move(*item), {} });
            if (const std::optional<QString> &failure = window_.back().item.failure)
                window_.back().outcome = failed_outcome(*failure);
        }
    }

    // The items of the next command: the first unsent one, and with it as many after it as may
    // share its command. The run's first file goes alone, so that it prints at once.
    std::vector<std::size_t> next_files()
    {
        std::vector<std::size_t> files { first_unsent() };
        ++next_unsent_;
        if (files.front() == 0 || !may_share_a_command(at(files.front()).item.path))
            return files;
        const std::size_t unsent = end_sequence() - files.front();
        const std::size_t wanted = files_per_command(unsent, jobs_, commands_per_session);
        while (files.size() < wanted && first_unsent() != end_sequence()
            && may_share_a_command(at(next_unsent_).item.path))
            files.push_back(next_unsent_++);
        return files;
    }

    void send(std::size_t slot, std::vector<std::size_t> files)
    {
        if (!listening_[slot]) {
            listen_to(slot);
            listening_[slot] = true;
        }
        QByteArrayList paths;
        for (const std::size_t sequence : files)
            paths << at(sequence).item.path;
        const QByteArrayList arguments
            = files.size() == 1 ? extraction_arguments(paths.front()) : shared_extraction_arguments(paths);
        const CommandId id = sessions_.at(slot).send(arguments);
        sent_.emplace(std::pair(slot, id), std::move(files));
        ++commands_[slot];
    }

    // For as long as this scheduler lives (its event loop is the connections' context).
    void listen_to(std::size_t slot)
    {
        ExifToolSession &session = sessions_.at(slot);
        QObject::connect(&session, &ExifToolSession::answered, &loop_,
            [this, slot](CommandId id, const ExifToolReply &reply) { answered(slot, id, reply); });
        QObject::connect(&session, &ExifToolSession::failed, &loop_,
            [this, slot](CommandId id, const QString &description) { failed(slot, id, description); });
        QObject::connect(&session, &ExifToolSession::could_not_start, &loop_,
            [this, slot](CommandId id, const QString &description) { not_started(slot, id, description); });
    }

    // The files of a command that is over, when it is one of this scheduler's.
    std::optional<std::vector<std::size_t>> take_sent(std::size_t slot, CommandId id)
    {
        const auto sent = sent_.find(std::pair(slot, id));
        if (sent == sent_.end())
            return std::nullopt;
        std::vector<std::size_t> files = std::move(sent->second);
        sent_.erase(sent);
        --commands_[slot];
        return files;
    }

    // A command of several files whose reply did not cut cleanly into theirs, or that failed:
    // each goes again alone, to learn which file it was and why.
    void send_again_alone(const std::vector<std::size_t> &files)
    {
        retries_.insert(retries_.end(), files.begin(), files.end());
    }

    // A slot whose ExifTool could not start takes no more files in this run, and its files go
    // to another; only when no slot is left do they fail.
    void not_started(std::size_t slot, CommandId id, const QString &description)
    {
        const std::optional<std::vector<std::size_t>> files = take_sent(slot, id);
        if (!files)
            return;
        can_start_[slot] = false;
        start_problem_ = description;
        send_again_alone(*files);
        if (no_slot_can_start()) {
            for (const std::size_t retry : retries_)
                at(retry).outcome = failed_outcome(description);
            retries_.clear();
        }
        advance();
    }

    void failed(std::size_t slot, CommandId id, const QString &description)
    {
        const std::optional<std::vector<std::size_t>> files = take_sent(slot, id);
        if (!files)
            return;
        if (files->size() == 1)
            at(files->front()).outcome = failed_outcome(description);
        else
            send_again_alone(*files);
        advance();
    }

    void answered(std::size_t slot, CommandId id, const ExifToolReply &reply)
    {
        const std::optional<std::vector<std::size_t>> files = take_sent(slot, id);
        if (!files)
            return;
        if (files->size() == 1)
            settle(files->front(), outcome_of(reply, FurtherObjects::Refused), reply.output.size());
        else if (std::optional<std::vector<ExtractionOutcome>> outcomes = shared_outcomes(*files, reply))
            settle_shared(*files, std::move(*outcomes), reply.output.size());
        else
            send_again_alone(*files);
        advance();
    }

    // The outcomes of a command of several files, when its reply cuts cleanly into theirs and
    // ExifTool said nothing on standard error, which could not be told apart by file.
    std::optional<std::vector<ExtractionOutcome>> shared_outcomes(
        const std::vector<std::size_t> &files, const ExifToolReply &reply)
    {
        if (!reply.error_line.isEmpty())
            return std::nullopt;
        QByteArrayList names;
        std::vector<std::string_view> views;
        for (const std::size_t sequence : files)
            names << source_file_name(at(sequence).item.path);
        for (const QByteArray &name : names)
            views.emplace_back(name.constData(), static_cast<std::size_t>(name.size()));
        return outcomes_of_shared_reply(
            std::string_view(reply.output.constData(), static_cast<std::size_t>(reply.output.size())), views);
    }

    // Each file counts an equal share of the reply towards the replies that wait.
    void settle_shared(
        const std::vector<std::size_t> &files, std::vector<ExtractionOutcome> outcomes, qsizetype reply_size)
    {
        const auto count = static_cast<qsizetype>(files.size());
        for (std::size_t index = 0; index < files.size(); ++index)
            settle(
                files[index], std::move(outcomes[index]), reply_size / count + (index == 0 ? reply_size % count : 0));
    }

    void settle(std::size_t sequence, ExtractionOutcome outcome, qsizetype reply_size)
    {
        Entry &entry = at(sequence);
        entry.outcome = std::move(outcome);
        entry.reply_size = reply_size;
        waiting_reply_bytes_ += reply_size;
    }

    // Without an ExifTool, each file fails in its turn, for the reason the last one gave.
    void fail_the_rest()
    {
        for (std::size_t sequence = first_unsent(); sequence != end_sequence(); ++sequence)
            if (!at(sequence).outcome)
                at(sequence).outcome = failed_outcome(start_problem_);
        while (window_.size() < window_limit() && !source_ended_ && !stopped_) {
            std::optional<DumpItem> item = source_.next();
            if (!item) {
                source_ended_ = true;
                return;
            }
            const QString failure = item->failure.value_or(start_problem_);
            window_.push_back({ std::move(*item), failed_outcome(failure) });
        }
    }

    // Delivers the outcomes at the front of the window; whether it delivered any.
    bool deliver_ready()
    {
        bool delivered = false;
        while (!stopped_ && !window_.empty() && window_.front().outcome) {
            const Entry entry = std::move(window_.front());
            window_.pop_front();
            ++first_sequence_;
            waiting_reply_bytes_ -= entry.reply_size;
            delivered = true;
            stopped_ = !deliver_(entry.item, *entry.outcome);
        }
        return delivered;
    }

    FileSource &source_;
    ExifToolSessions &sessions_;
    std::size_t jobs_;
    std::vector<std::size_t> commands_; // by session: commands in flight
    std::vector<bool> listening_; // by session
    std::vector<bool> can_start_; // by session: false once its ExifTool could not start
    QString start_problem_; // why the last ExifTool that could not start did not
    std::deque<std::size_t> retries_; // the places of items to send again, each alone
    const DeliverOutcome &deliver_;
    std::deque<Entry> window_; // from the next item to deliver on, in order
    std::size_t first_sequence_ = 0; // the place of the window's front among all items
    std::size_t next_unsent_ = 0; // no item before this place waits to be sent (but retries_)
    qsizetype waiting_reply_bytes_ = 0; // the reply_size of every outcome in the window
    // Each command in flight, by session and id, to the places of its items.
    std::map<std::pair<std::size_t, CommandId>, std::vector<std::size_t>> sent_;
    bool source_ended_ = false;
    bool stopped_ = false;
    QEventLoop loop_;
};

} // namespace

bool extract_in_order(FileSource &source, ExifToolSessions &sessions, std::size_t jobs, const DeliverOutcome &deliver)
{
    return Scheduler(source, sessions, jobs, deliver).run();
}

} // namespace kestrova
