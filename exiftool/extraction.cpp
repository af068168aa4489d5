#include "exiftool/extraction.h"

#include "exiftool/file_path.h"

namespace kestrova {
namespace {

// Whether ExifTool can only take `path` for a file name as it is, by its first character. An
// empty path stays empty too: "./" would name the current folder.
bool keeps_as_it_is(const QByteArray &path)
{
    if (path.isEmpty())
        return true;
    const char first = path.front();
    return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9')
        || first == '.' || first == '_' || first == '/'
#if defined(Q_OS_WIN)
        || first == '\\'
#endif
        ;
}

} // namespace

QByteArray path_argument(const QByteArray &path) { return keeps_as_it_is(path) ? path : "./" + path; }

QByteArrayList extraction_arguments(const QByteArray &path) { return { "-j", path_argument(path) }; }

ExtractionOutcome outcome_of(const ExifToolReply &reply, FurtherObjects further)
{
    return outcome_of_reply(std::string_view(reply.output.constData(), static_cast<std::size_t>(reply.output.size())),
        reply.error_line, further);
}

std::optional<ExtractionOutcome> guarded_extraction(
    const QByteArray &path, FurtherObjects further, const std::function<std::optional<ExifToolReply>()> &reply)
{
    if (leads_to_own_pipe(path))
        return failed_outcome(own_pipe_description());
    try {
        const std::optional<ExifToolReply> got = reply();
        if (!got)
            return std::nullopt;
        return outcome_of(*got, further);
    } catch (const std::exception &error) {
        return failed_outcome(QString::fromUtf8(error.what()));
    }
}

ExtractionOutcome run_extraction(
    const QString &exiftool, const QByteArray &path, const ExifToolOptions &options, FurtherObjects further)
{
    // Never nothing: execute replies or throws.
    return *guarded_extraction(path, further, [&]() -> std::optional<ExifToolReply> {
        ExifToolClient client(exiftool, options);
        return client.execute(extraction_arguments(path));
    });
}

} // namespace kestrova
