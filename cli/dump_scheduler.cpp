#include "dump_scheduler.h"

#include "exiftool_path.h"
#include "exiftool_session.h"
#include "extraction.h"

#include <QEventLoop>

#include <deque>
#include <map>

namespace kestrova {
namespace {

class Scheduler {
public:
    Scheduler(const std::vector<DumpItem> &items, ExifToolSessions &sessions, int jobs, const DeliverOutcome &deliver)
        : items_(items)
        , sessions_(sessions)
        , jobs_(static_cast<std::size_t>(jobs))
        , working_on_(jobs_)
        , deliver_(deliver)
    {
        for (std::size_t slot = 0; slot < sessions_.size() && slot < jobs_; ++slot)
            listen_to(slot);
    }

    bool run()
    {
        send_more();
        deliver_ready();
        if (!stopped_ && next_to_deliver_ < items_.size())
            loop_.exec();
        return !stopped_;
    }

private:
    // Outcomes may run ahead of the one printed next by this many files, no more.
    std::size_t ahead_limit() const { return 4 * jobs_; }
    // Each ExifTool gets its next file before it has answered the one it reads, so that it
    // never waits for this program between two files.
    static constexpr std::size_t commands_per_session = 2;

    ExifToolSession &session(std::size_t slot)
    {
        while (sessions_.size() <= slot) {
            sessions_.push_back(std::make_unique<ExifToolSession>(EXIFTOOL_PATH));
            listen_to(sessions_.size() - 1);
        }
        return *sessions_[slot];
    }

    // For as long as this scheduler lives (its event loop is the connections' context).
    void listen_to(std::size_t slot)
    {
        ExifToolSession *session = sessions_[slot].get();
        QObject::connect(session, &ExifToolSession::answered, &loop_, [this, slot](const ExifToolReply &reply) {
            finished(slot,
                outcome_of_reply(
                    std::string_view(reply.output.constData(), static_cast<std::size_t>(reply.output.size())),
                    reply.error_line));
        });
        QObject::connect(session, &ExifToolSession::failed, &loop_,
            [this, slot](const QString &description) { finished(slot, failed_outcome(description)); });
    }

    void send_more()
    {
        for (std::size_t slot = 0; slot < jobs_ && !stopped_; ++slot) {
            while (next_to_send_ < items_.size() && next_to_send_ < next_to_deliver_ + ahead_limit()
                && working_on_[slot].size() < commands_per_session) {
                const std::size_t index = next_to_send_++;
                const DumpItem &item = items_[index];
                if (item.failure) {
                    waiting_.emplace(index, failed_outcome(*item.failure));
                    continue;
                }
                working_on_[slot].push_back(index);
                session(slot).send({ "-j", path_argument(item.path) });
            }
        }
    }

    void finished(std::size_t slot, ExtractionOutcome outcome)
    {
        waiting_.emplace(working_on_[slot].front(), std::move(outcome));
        working_on_[slot].pop_front();
        deliver_ready();
        send_more();
    }

    void deliver_ready()
    {
        for (auto next = waiting_.find(next_to_deliver_); next != waiting_.end() && !stopped_;
             next = waiting_.find(next_to_deliver_)) {
            const ExtractionOutcome outcome = std::move(next->second);
            waiting_.erase(next);
            stopped_ = !deliver_(items_[next_to_deliver_++], outcome);
        }
        if (stopped_ || next_to_deliver_ == items_.size())
            loop_.quit();
    }

    const std::vector<DumpItem> &items_;
    ExifToolSessions &sessions_;
    std::size_t jobs_;
    std::vector<std::deque<std::size_t>> working_on_; // by session: the items sent to it, in order
    const DeliverOutcome &deliver_;
    std::map<std::size_t, ExtractionOutcome> waiting_;
    std::size_t next_to_send_ = 0;
    std::size_t next_to_deliver_ = 0;
    bool stopped_ = false;
    QEventLoop loop_;
};

} // namespace

bool extract_in_order(
    const std::vector<DumpItem> &items, ExifToolSessions &sessions, int jobs, const DeliverOutcome &deliver)
{
    return Scheduler(items, sessions, jobs, deliver).run();
}

} // namespace kestrova
