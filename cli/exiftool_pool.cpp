/*
 * Keeps a list of ExifTool sessions that grows on demand, and asks several of them at once for the
 * file types. ask_file_types sends each the same command, then waits in a local event loop until
 * one answers or all have failed.
 */
#include "cli/exiftool_pool.h"

#include "exiftool/exiftool_session.h"

#include <QEventLoop>

#include <optional>
#include <utility>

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
    // Fills every slot up to index: at(2) on an empty list makes three sessions. References handed
    // out earlier stay valid, as the vector moves only the pointers.
    while (sessions_.size() <= index)
        sessions_.push_back(std::make_unique<ExifToolSession>(exiftool_, options_));
    return *sessions_[index];
}

FileTypes ask_file_types(ExifToolSessions &sessions, std::size_t count)
{
    // Only an answer or the last failure ends this loop, so count must be at least 1.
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
            // With a count of 3, two failures leave the loop waiting for the third session; the
            // last reason is the one thrown.
            if (++failures == count)
                loop.quit();
        };
        QObject::connect(&session, &ExifToolSession::failed, &loop, fail);
        QObject::connect(&session, &ExifToolSession::could_not_start, &loop, fail);
    }
    loop.exec();
    if (!types)
        throw ExifToolError(problem.toStdString());
    // With an empty set, reads_in_folders would refuse every name, and folders would seem to hold
    // no files.
    if (types->isEmpty())
        throw ExifToolError("ExifTool did not list the file types it reads");
    return *types;
}

} // namespace kestrova
