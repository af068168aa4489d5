#include "cli/dump_scheduler.h"

#include "exiftool/exiftool_session.h"
#include "exiftool/extraction.h"

#include <QEventLoop>

#include <algorithm>
#include <deque>
#include <map>

namespace kestrova {

ExifToolSessions::ExifToolSessions(QString exiftool, ExifToolOptions options)
    : exiftool_(std::move(exiftool))
    , options_(options)
{
}

ExifToolSessions::~ExifToolSessions()
{
    // All at once, as each ExifTool takes a few milliseconds to end (15 of them one after
    // another: a third of a run over 139 files).
    for (const std::unique_ptr<ExifToolSession> &session : sessions_)
        session->begin_ending();
}

ExifToolSession &ExifToolSessions::at(std::size_t index)
{
    while (sessions_.size() <= index)
        sessions_.push_back(std::make_unique<ExifToolSession>(exiftool_, options_));
    return *sessions_[index];
}

FileTypes ask_file_types(ExifToolSessions &sessions, std::size_t count)
{
    QEventLoop loop;
    std::optional<FileTypes> types;
    QString problem;
    std::size_t failures = 0;
    for (std::size_t index = 0; index < count; ++index) {
        ExifToolSession &session = sessions.at(index);
        const CommandId id = session.send({ "-listf" });
        QObject::connect(
            &session, &ExifToolSession::answered, &loop, [&, id](CommandId answered, const ExifToolReply &reply) {
                if (answered != id || types)
                    return;
                types = file_types_of_listing(reply.output);
                loop.quit();
            });
        const auto fail = [&, id](CommandId failed, const QString &why) {
            if (failed != id)
                return;
            problem = why;
            if (++failures == count)
                loop.quit();
        };
        QObject::connect(&session, &ExifToolSession::failed, &loop, fail);
        QObject::connect(&session, &ExifToolSession::could_not_start, &loop, fail);
    }
    loop.exec();
    if (!types)
        throw ExifToolError(problem.toStdString());
    if (types->isEmpty())
        throw ExifToolError("ExifTool did not list the file types it reads");
    return *types;
}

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

    // Outcomes may run ahead of the one delivered next by this many items, no more. Files
    // differ in ExifTool's time, and a busy machine holds one ExifTool back now and then: with
    // less room than this, the others then stop for want of files (measured on 15 processors:
    // with 4 items each, every ExifTool waited for want of files 7 to 10 % of its time).
    std::size_t window_limit() const { return 16 * jobs_; }
    // And the replies of the outcomes that wait for their turn may have been this large in all,
    // no more: with replies of a megabyte (large sidecars, long videos), the count alone would
    // let hundreds of megabytes wait behind one slow file.
    static constexpr qsizetype waiting_replies_limit = 32 * 1024 * 1024;
    bool room_for_more() const
    {
        return window_.size() < window_limit() && waiting_reply_bytes_ < waiting_replies_limit;
    }
    // Each ExifTool has two more files waiting in its stream while it reads one, so that it
    // never waits for this program between two files, even when a busy machine keeps this
    // program from reading a reply at once.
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
        if (!source_ended_ || !retries_.empty())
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
                        send(slot, retries_.front());
                        retries_.pop_front();
                    } else if (room_for_more() && !source_ended_) {
                        take_next(slot);
                    } else {
                        break;
                    }
                }
            }
        }
    }

    // Without an ExifTool, each file fails in its turn, for the reason the last one gave.
    void fail_the_rest()
    {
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

    void take_next(std::size_t slot)
    {
        std::optional<DumpItem> item = source_.next();
        if (!item) {
            source_ended_ = true;
            return;
        }
        window_.push_back({ std::move(*item), {} });
        const std::size_t sequence = first_sequence_ + window_.size() - 1;
        if (const std::optional<QString> &failure = window_.back().item.failure) {
            window_.back().outcome = failed_outcome(*failure);
            return;
        }
        send(slot, sequence);
    }

    void send(std::size_t slot, std::size_t sequence)
    {
        if (!listening_[slot]) {
            listen_to(slot);
            listening_[slot] = true;
        }
        const DumpItem &item = window_[sequence - first_sequence_].item;
        const CommandId id = sessions_.at(slot).send(extraction_arguments(item.path));
        sent_.emplace(std::pair(slot, id), sequence);
        ++commands_[slot];
    }

    // For as long as this scheduler lives (its event loop is the connections' context).
    void listen_to(std::size_t slot)
    {
        ExifToolSession &session = sessions_.at(slot);
        QObject::connect(
            &session, &ExifToolSession::answered, &loop_, [this, slot](CommandId id, const ExifToolReply &reply) {
                finished(slot, id, outcome_of(reply, FurtherObjects::Refused), reply.output.size());
            });
        QObject::connect(
            &session, &ExifToolSession::failed, &loop_, [this, slot](CommandId id, const QString &description) {
                finished(slot, id, failed_outcome(description), 0);
            });
        QObject::connect(&session, &ExifToolSession::could_not_start, &loop_,
            [this, slot](CommandId id, const QString &description) { not_started(slot, id, description); });
    }

    // A slot whose ExifTool could not start takes no more files in this run, and its file goes
    // to another; only when no slot is left does the file fail.
    void not_started(std::size_t slot, CommandId id, const QString &description)
    {
        const auto sent = sent_.find(std::pair(slot, id));
        if (sent == sent_.end())
            return;
        const std::size_t sequence = sent->second;
        sent_.erase(sent);
        --commands_[slot];
        can_start_[slot] = false;
        start_problem_ = description;
        retries_.push_back(sequence);
        if (no_slot_can_start()) {
            for (const std::size_t retry : retries_)
                window_[retry - first_sequence_].outcome = failed_outcome(description);
            retries_.clear();
        }
        advance();
    }

    void finished(std::size_t slot, CommandId id, ExtractionOutcome outcome, qsizetype reply_size)
    {
        const auto sent = sent_.find(std::pair(slot, id));
        if (sent == sent_.end())
            return; // not one of this scheduler's commands
        Entry &entry = window_[sent->second - first_sequence_];
        entry.outcome = std::move(outcome);
        entry.reply_size = reply_size;
        waiting_reply_bytes_ += reply_size;
        sent_.erase(sent);
        --commands_[slot];
        advance();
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
    std::deque<std::size_t> retries_; // the places of items to send again
    const DeliverOutcome &deliver_;
    std::deque<Entry> window_; // from the next item to deliver on, in order
    std::size_t first_sequence_ = 0; // the place of the window's front among all items
    qsizetype waiting_reply_bytes_ = 0; // the reply_size of every outcome in the window
    std::map<std::pair<std::size_t, CommandId>, std::size_t> sent_; // to the place of its item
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
