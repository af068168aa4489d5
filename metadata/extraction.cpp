/*
 * Runs one ExifTool extraction and turns its reply, or a standard exception, into an outcome.
 * Paths that would read as options gain a ./ prefix. The start-up probe launches ExifTool and
 * waits for it in separate steps, an empty client_ meaning failure.
 */
#include "extraction.h"

namespace kestrova {

namespace {

bool needs_prefix(const QString &path)
{
    // -a.jpg goes out as ./-a.jpg, while /tmp/-a.jpg stays as it is.
    return !path.isEmpty() && (path.front() == u'-' || path.front() == u'#' || path.front().isSpace());
}

} // namespace

QString path_argument(const QString &path) { return needs_prefix(path) ? QStringLiteral("./") + path : path; }

QByteArray path_argument(const QByteArray &path) { return needs_prefix(QString::fromUtf8(path)) ? "./" + path : path; }

QStringList extraction_arguments(const QString &path) { return { QStringLiteral("-j"), path_argument(path) }; }

ExtractionOutcome run_extraction(const QString &exiftool, const QString &path, const ExifToolOptions &options)
{
    try {
        ExifToolReply reply;
        {
            // The inner block closes the client before decoding; the reply outlives it because the
            // view passed on points into its output.
            ExifToolClient client(exiftool, options);
            reply = client.execute(extraction_arguments(path));
        }
        return outcome_of_reply(
            std::string_view(reply.output.constData(), static_cast<std::size_t>(reply.output.size())),
            reply.error_line);
    } catch (const std::exception &error) {
        return failed_outcome(QString::fromUtf8(error.what()));
    }
}

ExifToolProbe::ExifToolProbe(const QString &exiftool, const ExifToolOptions &options)
{
    try {
        client_.emplace(exiftool, options);
        client_->start({ QStringLiteral("-ver") });
    } catch (const ExifToolError &) {
        client_.reset();
    }
}

bool ExifToolProbe::succeeded()
{
    if (!client_)
        return false;
    bool answered = true;
    try {
        (void)client_->finish();
    } catch (const ExifToolError &) {
        answered = false;
    }
    // With the client gone, a second call returns false whatever the first one returned.
    client_.reset();
    return answered;
}

} // namespace kestrova
