#include "cli/dump_scheduler.h"

#include "cli/outcome_window.h"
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

// Feeds the items of the window to the ExifTools of the pool, a few commands each, and settles
// each item's outcome from their answers and failures. An ExifTool is known by its slot, its
// session's index in the pool.
class ExifToolFeeder {
public:
    ExifToolFeeder(
        FileSource &source, ExifToolSessions &sessions, std::size_t jobs, const DeliverOutcome &deliver, ReplyForm form)
        : window_(source, jobs, commands_per_session * max_files_per_command, deliver)
        , sessions_(sessions)
        , jobs_(jobs)
        , form_(form)
        , commands_(jobs)
        , listening_(jobs)
        , can_start_(jobs, true)
    {
    }

    bool run()
    {
        advance();
        if (!window_.finished())
            loop_.exec();
        return !window_.stopped();
    }

private:
    // Each ExifTool has two more commands waiting in its stream while it reads one, so that it
    // never waits for this program between two, even when a busy machine keeps this program
    // from reading a reply at once.
    static constexpr std::size_t commands_per_session = 3;

    bool no_slot_can_start() const { return std::find(can_start_.begin(), can_start_.end(), true) == can_start_.end(); }

    void advance()
    {
        do
            send_more();
        while (window_.deliver_ready());
        end_idle_exiftools();
        if (window_.finished())
            loop_.quit();
    }

    // Once every file has been sent, an ExifTool that has answered all of its files ends while
    // the others still read theirs, rather than all at the end. (Should a file come back to be
    // sent again, its session starts a fresh ExifTool.)
    void end_idle_exiftools()
    {
        if (!window_.all_sent() || !retries_.empty())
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
            // Without an ExifTool, each file fails in its turn, for the reason the last one gave.
            window_.fail_unsent(start_problem_);
            return;
        }
        for (std::size_t depth = 1; depth <= commands_per_session; ++depth) {
            for (std::size_t slot = 0; slot < jobs_; ++slot) {
                while (can_start_[slot] && commands_[slot] < depth && !window_.stopped()) {
                    if (!retries_.empty()) {
                        send(slot, { retries_.front() });
                        retries_.pop_front();
                    } else if (window_.next_may_be_sent()) {
                        send(slot, next_files());
                    } else {
                        break;
                    }
                }
            }
        }
    }

    // The items of the next command: the first unsent one, and with it as many after it as may
    // share its command. The run's first file goes alone, so that it prints at once.
    std::vector<std::size_t> next_files()
    {
        std::vector<std::size_t> files { window_.take_unsent() };
        if (files.front() == 0 || !may_share_a_command(window_.item(files.front()).path))
            return files;
        const std::size_t unsent = window_.end() - files.front();
        const std::size_t wanted = files_per_command(unsent, jobs_, commands_per_session);
        while (files.size() < wanted && window_.has_unsent() && may_share_a_command(window_.next_unsent().path))
            files.push_back(window_.take_unsent());
        return files;
    }

    void send(std::size_t slot, std::vector<std::size_t> files)
    {
        if (!listening_[slot]) {
            listen_to(slot);
            listening_[slot] = true;
        }
        QByteArrayList paths;
        for (const std::size_t place : files)
            paths << window_.item(place).path;
        const QByteArrayList arguments = files.size() == 1 ? extraction_arguments(paths.front(), form_)
                                                           : shared_extraction_arguments(paths, form_);
        const CommandId id = sessions_.at(slot).send(arguments);
        sent_.emplace(std::pair(slot, id), std::move(files));
        ++commands_[slot];
    }

    // For as long as this feeder lives (its event loop is the connections' context).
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

    // The files of a command that is over, when it is one of this feeder's.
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
                window_.fail(retry, description);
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
            window_.fail(files->front(), description);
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
            window_.settle(
                files->front(), outcome_of(reply, window_.item(files->front()).path, form_), reply.output.size());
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
        for (const std::size_t place : files)
            names << source_file_name(window_.item(place).path);
        for (const QByteArray &name : names)
            views.emplace_back(name.constData(), static_cast<std::size_t>(name.size()));
        return outcomes_of_shared_reply(
            std::string_view(reply.output.constData(), static_cast<std::size_t>(reply.output.size())), views, form_);
    }

    // Each file counts an equal share of the reply towards the replies that wait.
    void settle_shared(
        const std::vector<std::size_t> &files, std::vector<ExtractionOutcome> outcomes, qsizetype reply_size)
    {
        const auto count = static_cast<qsizetype>(files.size());
        for (std::size_t index = 0; index < files.size(); ++index)
            window_.settle(
                files[index], std::move(outcomes[index]), reply_size / count + (index == 0 ? reply_size % count : 0));
    }

    OutcomeWindow window_;
    ExifToolSessions &sessions_;
    std::size_t jobs_;
    ReplyForm form_;
    std::vector<std::size_t> commands_; // by slot: commands in flight
    std::vector<bool> listening_; // by slot: whether its session's signals reach this feeder
    std::vector<bool> can_start_; // by slot: false once its ExifTool could not start
    QString start_problem_; // why the last ExifTool that could not start did not
    std::deque<std::size_t> retries_; // the places of items to send again, each alone
    // Each command in flight, by slot and id, to the places of its items.
    std::map<std::pair<std::size_t, CommandId>, std::vector<std::size_t>> sent_;
    QEventLoop loop_;
};

} // namespace

bool extract_in_order(
    FileSource &source, ExifToolSessions &sessions, std::size_t jobs, const DeliverOutcome &deliver, ReplyForm form)
{
    return ExifToolFeeder(source, sessions, jobs, deliver, form).run();
}

} // namespace kestrova
