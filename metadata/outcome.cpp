#include "metadata/outcome.h"

#include "metadata/grouping.h"
#include "metadata/json_reader.h"
#include "metadata/utf8_text.h"
#include "metadata/value_text.h"

#include <algorithm>
#include <iterator>
#include <optional>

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
            else if constexpr (std::is_same_v<T, JsonDouble>)
                return v.value == 0.0;
            else
                return v.empty();
        },
        value.data);
}

// ExifTool's own error for the file: a key of its group whose last part is Error, as
// "ExifTool:Error" ("File is empty") or, named after the part of ExifTool that was reading,
// "ExifTool:PLIST:Error". The rows leave out that group, so this is the one sign that ExifTool
// could not read the file in full.
QString exiftool_error_of(const JsonObject &metadata)
{
    for (const auto &[key, value] : metadata) {
        const std::size_t colon = key.find(':');
        if (colon == std::string_view::npos || key.substr(key.rfind(':') + 1) != "Error"
            || full_lower_case(key.substr(0, colon)) != "exiftool"
            || std::holds_alternative<std::nullptr_t>(value.data))
            continue;
        if (QString error = value_text(value); !error.isEmpty())
            return error;
    }
    return {};
}

QString kind_name(const JsonValue &value)
{
    static constexpr const char *names[]
        = { "null", "a boolean", "a number", "a number", "a string", "an array", "an object" };
    return QString::fromLatin1(names[value.data.index()]);
}

bool equal_ignoring_ascii_case(std::string_view text, std::string_view lower)
{
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
        [](char c, char l) { return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == l; });
}

// Whether the object's SourceFile is `name`, compared by its text whatever JSON kind ExifTool
// wrote it as: ExifTool 12 writes a name that reads as a JSON number as that number ("12",
// "1e5"), and "true" or "false" in any letter case as that literal, in lower case.
bool names_file(const JsonObject &metadata, std::string_view name)
{
    const auto source_file = std::find_if(
        metadata.begin(), metadata.end(), [](const JsonMember &member) { return member.first == "SourceFile"; });
    if (source_file == metadata.end())
        return false;
    return std::visit(
        [name](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string_view>)
                return v == name;
            else if constexpr (std::is_same_v<T, JsonInteger>)
                return v.digits == name;
            else if constexpr (std::is_same_v<T, JsonDouble>)
                return v.text == name;
            else if constexpr (std::is_same_v<T, bool>)
                return equal_ignoring_ascii_case(name, v ? "true" : "false");
            else
                return false;
        },
        source_file->second.data);
}

} // namespace

ExtractionOutcome grouped_outcome(TreeRows rows) { return { ExtractionOutcome::Kind::Grouped, std::move(rows), {} }; }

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

namespace {

// The outcome of one file's object in ExifTool's reply.
ExtractionOutcome outcome_of_object(JsonObject metadata)
{
    QString exiftool_error = exiftool_error_of(metadata);
    TreeRows rows = ordered_rows(group_metadata(std::move(metadata)));
    if (exiftool_error.isEmpty())
        return grouped_outcome(std::move(rows));
    // What ExifTool read before its error is shown below it, never hidden by it.
    ExtractionOutcome failed = failed_outcome(exiftool_error);
    failed.rows.insert(failed.rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    failed.exiftool_error = std::move(exiftool_error);
    return failed;
}

} // namespace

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
    return outcome_of_object(std::move(*metadata));
}

std::optional<std::vector<ExtractionOutcome>> outcomes_of_shared_reply(
    std::string_view reply, const std::vector<std::string_view> &source_files)
{
    JsonDocument document;
    try {
        document = decode_json(reply);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
    auto *array = std::get_if<JsonArray>(&document.root.data);
    if (array == nullptr || array->size() != source_files.size())
        return std::nullopt;
    for (std::size_t index = 0; index < array->size(); ++index) {
        const auto *metadata = std::get_if<JsonObject>(&(*array)[index].data);
        if (metadata == nullptr || !names_file(*metadata, source_files[index]))
            return std::nullopt;
    }
    std::vector<ExtractionOutcome> outcomes;
    outcomes.reserve(array->size());
    for (JsonValue &metadata : *array)
        outcomes.push_back(outcome_of_object(std::move(std::get<JsonObject>(metadata.data))));
    return outcomes;
}

} // namespace kestrova
