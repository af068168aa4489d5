#include "exiftool/extraction_in_event_loop.h"

#include "exiftool/extraction.h"
#include "exiftool/own_pipes.h"

#include <QEventLoop>
#include <QPointer>

namespace kestrova {

std::optional<ExtractionOutcome> run_extraction_in_event_loop(
    const QString &exiftool, const QByteArray &path, const QObject *owner, const ExifToolOptions &options)
{
    if (leads_to_own_pipe(path))
        return failed_outcome(own_pipe_description());
    // Before the client, which may still call on them as it stops ExifTool.
    QEventLoop loop;
    bool finished = false;
    std::optional<ExifToolClient> client;
    try {
        client.emplace(exiftool, options);
        client->start(extraction_arguments(path));
    } catch (const std::exception &error) {
        return failed_outcome(QString::fromUtf8(error.what()));
    }
    client->when_finished([&] {
        finished = true;
        loop.quit();
    });
    const QPointer<const QObject> owner_alive(owner);
    if (owner != nullptr)
        QObject::connect(owner, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    if (!finished || (owner != nullptr && owner_alive.isNull()))
        return std::nullopt; // the client, going, stops ExifTool
    try {
        ExifToolReply reply = client->finish();
        client.reset();
        return outcome_of(reply);
    } catch (const std::exception &error) {
        return failed_outcome(QString::fromUtf8(error.what()));
    }
}

} // namespace kestrova
