#include "extraction.h"

namespace kestrova {

QStringList extraction_arguments(const QString &path)
{
    const bool needs_prefix = !path.isEmpty() && (path.front() == u'-' || path.front() == u'#' || path.front().isSpace());
    return {QStringLiteral("-j"), needs_prefix ? QStringLiteral("./") + path : path};
}

ExtractionOutcome run_extraction(const QString &exiftool, const QString &path, const ExifToolOptions &options)
{
    try {
        ExifToolReply reply;
        {
            ExifToolClient client(exiftool, options);
            reply = client.execute(extraction_arguments(path));
        }
        return outcome_of_reply(std::string_view(reply.output.constData(), static_cast<std::size_t>(reply.output.size())),
                                reply.error_line);
    } catch (const std::exception &error) {
        return failed_outcome(QString::fromUtf8(error.what()));
    }
}

ExifToolProbe::ExifToolProbe(const QString &exiftool, const ExifToolOptions &options)
{
    try {
        client_.emplace(exiftool, options);
        client_->start({QStringLiteral("-ver")});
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
    client_.reset();
    return answered;
}

} // namespace kestrova
