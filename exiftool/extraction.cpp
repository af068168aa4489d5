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

// "-x.jpg" becomes "./-x.jpg", while "photo.jpg" stays as it is.
QByteArray path_argument(const QByteArray &path) { return keeps_as_it_is(path) ? path : "./" + path; }

QByteArrayList reply_form_arguments(ReplyForm form)
{
    // -l adds the raw value ("num") and -H the tag's ID to each tag, which -j then writes as an object.
    return form == ReplyForm::Detailed ? QByteArrayList { "-l", "-H" } : QByteArrayList {};
}

QByteArrayList extraction_arguments(const QByteArray &path, ReplyForm form)
{
    return reply_form_arguments(form) + QByteArrayList { "-j", path_argument(path) };
}

QByteArray source_file_name(const QByteArray &path)
{
    QByteArray name = path_argument(path);
#if defined(Q_OS_WIN)
    name.replace('\\', '/'); // as ExifTool for Windows prints paths
#endif
    return name;
}

ExtractionOutcome outcome_of(const ExifToolReply &reply, const QByteArray &path, ReplyForm form)
{
    const QByteArray name = source_file_name(path);
    return outcome_of_file_reply(
        std::string_view(reply.output.constData(), static_cast<std::size_t>(reply.output.size())), reply.error_line,
        std::string_view(name.constData(), static_cast<std::size_t>(name.size())), form);
}

std::optional<ExtractionOutcome> guarded_extraction(
    const QByteArray &path, const std::function<std::optional<ExifToolReply>()> &reply, ReplyForm form)
{
    if (leads_to_own_pipe(path))
        return failed_outcome(own_pipe_description());
    // ExifTool would read the files in it, none of which is the one asked for.
    if (examine_path(path).folder())
        return failed_outcome(u"it is a folder, not a file");
    try {
        const std::optional<ExifToolReply> got = reply();
        if (!got)
            return std::nullopt;
        return outcome_of(*got, path, form);
    } catch (const std::exception &error) {
        return failed_outcome(QString::fromUtf8(error.what()));
    }
}

ExtractionOutcome run_extraction(
    const QString &exiftool, const QByteArray &path, const ExifToolOptions &options, ReplyForm form)
{
    // Never nothing: execute replies or throws.
    return *guarded_extraction(
        path,
        [&]() -> std::optional<ExifToolReply> {
            ExifToolClient client(exiftool, options);
            return client.execute(extraction_arguments(path, form));
        },
        form);
}

} // namespace kestrova
