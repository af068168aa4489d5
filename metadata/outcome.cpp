#include "outcome.h"

#include "grouping.h"
#include "json_reader.h"
#include "value_text.h"

namespace kestrova {
namespace {

// A reply that is empty or false in the sense of the scripting languages: no metadata.
bool is_empty_or_false(const JsonValue &value)
{
    return std::visit(
        [](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>)
                return true;
            else if constexpr (std::is_same_v<T, bool>)
                return !v;
            else if constexpr (std::is_same_v<T, JsonInteger>)
                return v.digits == "0";
            else if constexpr (std::is_same_v<T, double>)
                return v == 0.0;
            else
                return v.empty();
        },
        value.data);
}

QString exiftool_error_of(const JsonObject &metadata)
{
    for (const JsonMember &member : metadata)
        if (member.first == "ExifTool:Error")
            return value_text(member.second);
    return {};
}

QString kind_name(const JsonValue &value)
{
    static constexpr const char *names[]
        = { "null", "a boolean", "a number", "a number", "a string", "an array", "an object" };
    return QString::fromLatin1(names[value.data.index()]);
}

} // namespace

ExtractionOutcome no_metadata_outcome()
{
    return { ExtractionOutcome::Kind::NoMetadata, { { no_metadata_text.toString(), {} } }, {} };
}

ExtractionOutcome failed_outcome(QStringView description)
{
    QString text = failure_prefix.toString();
    text += description;
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return { ExtractionOutcome::Kind::Failed, { { text, {} } }, {} };
}

ExtractionOutcome outcome_of_reply(std::string_view reply, QStringView error_line, FurtherObjects further)
{
    if (reply.find_first_not_of(" \t\n\r") == std::string_view::npos) {
        QString description = QStringLiteral("ExifTool gave no reply");
        if (!error_line.isEmpty()) {
            description += u" (";
            description += error_line;
            description += u')';
        }
        return failed_outcome(description);
    }
    JsonDocument document;
    try {
        document = decode_json(reply);
    } catch (const JsonDecodeError &error) {
        return failed_outcome(QStringLiteral("invalid JSON in ExifTool's reply: ") + QString::fromUtf8(error.what()));
    }
    JsonValue &metadata_list = document.root;
    if (is_empty_or_false(metadata_list))
        return no_metadata_outcome();
    auto *array = std::get_if<JsonArray>(&metadata_list.data);
    if (array == nullptr)
        return failed_outcome(QStringLiteral("ExifTool's reply is %1, not an array").arg(kind_name(metadata_list)));
    if (further == FurtherObjects::Refused && array->size() > 1)
        return failed_outcome(QStringLiteral("ExifTool's reply describes %1 files, not one").arg(array->size()));
    auto *metadata = std::get_if<JsonObject>(&array->front().data);
    if (metadata == nullptr)
        return failed_outcome(QStringLiteral("the first element of ExifTool's reply is %1, not an object")
                                  .arg(kind_name(array->front())));
    QString exiftool_error = exiftool_error_of(*metadata);
    return { ExtractionOutcome::Kind::Grouped, ordered_rows(group_metadata(std::move(*metadata))),
        std::move(exiftool_error) };
}

} // namespace kestrova
