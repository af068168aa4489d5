/*
 * Runs one extraction inside a local event loop, which ends when the client finishes, the owner is
 * destroyed or something else tells it to quit; only the first of these can yield a reply.
 */
#include "exiftool/extraction_in_event_loop.h"

#include "exiftool/extraction.h"

#include <QEventLoop>
#include <QPointer>

namespace kestrova {

std::optional<ExtractionOutcome> run_extraction_in_event_loop(
    const QString &exiftool, const QByteArray &path, const QObject *owner, const ExifToolOptions &options)
{
    return guarded_extraction(path, FurtherObjects::Ignored, [&]() -> std::optional<ExifToolReply> {
        // Before the client, which may still call on them as it stops ExifTool.
        QEventLoop loop;
        // exec returns alike in all these cases; this flag tells a finished client from a loop
        // that ended early.
        bool finished = false;
        ExifToolClient client(exiftool, options);
        client.start(extraction_arguments(path));
        client.when_finished([&] {
            finished = true;
            loop.quit();
        });
        const QPointer<const QObject> owner_alive(owner);
        if (owner != nullptr)
            QObject::connect(owner, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        if (!finished || (owner != nullptr && owner_alive.isNull()))
            return std::nullopt; // the client, going, stops ExifTool
        return client.finish();
    });
}

} // namespace kestrova
