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
    // Looked up by the variant's index, so the order must follow the alternatives of
    // JsonValue::data; JsonInteger and double share one name.
    static constexpr const char *names[]
        = { "null", "a boolean", "a number", "a number", "a string", "an array", "an object" };
    return QString::fromLatin1(names[value.data.index()]);
}

// The object's SourceFile; none when it names no file.
const JsonValue *source_file_of(const JsonObject &metadata)
{
    const auto found = std::find_if(
        metadata.begin(), metadata.end(), [](const JsonMember &member) { return member.first == "SourceFile"; });
    return found == metadata.end() ? nullptr : &found->second;
}

bool equal_ignoring_ascii_case(std::string_view text, std::string_view lower)
{
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
        [](char c, char l) { return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == l; });
}

// The length of the UTF-8 character at the start of `text` as ExifTool's JSON writer takes one
// (Image::ExifTool::XMP::FixUTF8): none for a byte that begins no character it takes, such as
// an overlong form, a surrogate, U+FFFE, U+FFFF or one beyond U+10FFFF.
std::size_t character_length(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead < 0xc2 || lead >= 0xf8)
        return 0;
    const std::size_t length = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    const bool refused = length == 3
        ? (lead == 0xe0 && byte(1) < 0xa0) || (lead == 0xed && byte(1) >= 0xa0)
            || (lead == 0xef && byte(1) == 0xbf && byte(2) >= 0xbe)
        : length == 4 && ((lead == 0xf0 && byte(1) < 0x90) || (lead == 0xf4 && byte(1) > 0x8f) || lead > 0xf4);
    return refused ? 0 : length;
}

// Whether ExifTool wrote the name `asked` as `written`: as it is, but for a '?' for each byte
// that its JSON writer takes for no part of a UTF-8 character.
bool same_name(std::string_view written, std::string_view asked)
{
    if (written.size() != asked.size())
        return false;
    for (std::size_t i = 0; i < asked.size();) {
        const std::size_t length = character_length(asked.substr(i));
        if (length == 0 ? written[i] != '?' : written.substr(i, length) != asked.substr(i, length))
            return false;
        i += std::max<std::size_t>(length, 1);
    }
    return true;
}

// Whether the object's SourceFile is `name`, compared by its text whatever JSON kind ExifTool
// wrote it as: ExifTool 12 writes a name that reads as a JSON number as that number ("12",
// "1e5"), and "true" or "false" in any letter case as that literal, in lower case.
bool names_file(const JsonObject &metadata, std::string_view name)
{
    const JsonValue *source_file = source_file_of(metadata);
    if (source_file == nullptr)
        return false;
    return std::visit(
        [name](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string_view>)
                return same_name(v, name);
            else if constexpr (std::is_same_v<T, JsonInteger>)
                return v.digits == name;
            else if constexpr (std::is_same_v<T, JsonDouble>)
                return v.text == name;
            else if constexpr (std::is_same_v<T, bool>)
                return equal_ignoring_ascii_case(name, v ? "true" : "false");
            else
                return false;
        },
        source_file->data);
}

// Whether the object names a file in the folder `folder` (its name and a '/').
bool names_file_in(const JsonValue &value, std::string_view folder)
{
    const auto *metadata = std::get_if<JsonObject>(&value.data);
    const JsonValue *source_file = metadata ? source_file_of(*metadata) : nullptr;
    const auto *name = source_file ? std::get_if<std::string_view>(&source_file->data) : nullptr;
    return name && name->starts_with(folder);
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
    // Replaced one for one, so "\r\n" becomes two spaces.
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return { ExtractionOutcome::Kind::Failed, { { text, {} } }, {} };
}

namespace {

// The outcome of one file's object in ExifTool's reply. A detailed one is first made the plain
// reply's, so that every rule sees what it sees there.
ExtractionOutcome outcome_of_object(JsonObject metadata, ReplyForm form)
{
    std::vector<TagDetails> details;
    if (form == ReplyForm::Detailed) {
        try {
            details = unwrap_detailed_tags(metadata);
        } catch (const ReplyShapeError &error) {
            return failed_outcome(QString::fromUtf8(error.what()));
        }
    }
    QString exiftool_error = exiftool_error_of(metadata);
    TreeRows rows = ordered_rows(group_metadata(std::move(metadata), std::move(details)));
    if (exiftool_error.isEmpty())
        return grouped_outcome(std::move(rows));
    // What ExifTool read before its error is shown below it, never hidden by it.
    ExtractionOutcome failed = failed_outcome(exiftool_error);
    failed.rows.insert(failed.rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    failed.exiftool_error = std::move(exiftool_error);
    return failed;
}

} // namespace

namespace {

bool is_blank(std::string_view reply) { return reply.find_first_not_of(" \t\n\r") == std::string_view::npos; }

// A reply decoded as far as its array: the array of the document, or the outcome that ends the
// extraction before it.
struct DecodedReply {
    JsonDocument document;
    JsonArray *array = nullptr;
    std::optional<ExtractionOutcome> ended;
};

DecodedReply decode_reply(std::string_view reply, QStringView error_line)
{
    DecodedReply decoded;
    if (is_blank(reply)) {
        QString description = QStringLiteral("ExifTool gave no reply");
        if (!error_line.isEmpty()) {
            description += u" (";
            description += error_line;
            description += u')';
        }
        decoded.ended = failed_outcome(description);
        return decoded;
    }
    try {
        decoded.document = decode_json(reply);
    } catch (const JsonDecodeError &error) {
        decoded.ended
            = failed_outcome(QStringLiteral("invalid JSON in ExifTool's reply: ") + QString::fromUtf8(error.what()));
        return decoded;
    }
    JsonValue &metadata_list = decoded.document.root;
    decoded.array = std::get_if<JsonArray>(&metadata_list.data);
    if (is_empty_or_false(metadata_list))
        decoded.ended = no_metadata_outcome();
    else if (decoded.array == nullptr)
        decoded.ended
            = failed_outcome(QStringLiteral("ExifTool's reply is %1, not an array").arg(kind_name(metadata_list)));
    else if (!std::holds_alternative<JsonObject>(decoded.array->front().data))
        decoded.ended = failed_outcome(QStringLiteral("the first element of ExifTool's reply is %1, not an object")
                                           .arg(kind_name(decoded.array->front())));
    return decoded;
}

// Whether ExifTool read the folder `source_file` and the files in it: every object of the reply
// names a file inside it, or there is no reply and ExifTool's count of what it read ("1
// directories scanned") begins its standard error.
bool read_a_folder(
    std::string_view reply, const DecodedReply &decoded, std::string_view source_file, QStringView error_line)
{
    if (is_blank(reply))
        return error_line.endsWith(u" directories scanned");
    const std::string folder = std::string(source_file) + (source_file.ends_with('/') ? "" : "/");
    return decoded.array && !decoded.array->empty()
        && std::all_of(decoded.array->begin(), decoded.array->end(),
            [&](const JsonValue &object) { return names_file_in(object, folder); });
}

} // namespace

ExtractionOutcome outcome_of_reply(std::string_view reply, QStringView error_line, ReplyForm form)
{
    DecodedReply decoded = decode_reply(reply, error_line);
    if (decoded.ended)
        return std::move(*decoded.ended);
    return outcome_of_object(std::move(std::get<JsonObject>(decoded.array->front().data)), form);
}

ExtractionOutcome outcome_of_file_reply(
    std::string_view reply, QStringView error_line, std::string_view source_file, ReplyForm form)
{
    DecodedReply decoded = decode_reply(reply, error_line);
    if (read_a_folder(reply, decoded, source_file, error_line))
        return failed_outcome(u"it changed while it was read: ExifTool read a folder");
    if (decoded.ended)
        return std::move(*decoded.ended);
    if (decoded.array->size() > 1)
        return failed_outcome(
            QStringLiteral("ExifTool's reply describes %1 files, not one").arg(decoded.array->size()));
    auto &metadata = std::get<JsonObject>(decoded.array->front().data);
    if (!names_file(metadata, source_file))
        return failed_outcome(
            source_file_of(metadata) ? u"ExifTool's reply names another file" : u"ExifTool's reply names no file");
    return outcome_of_object(std::move(metadata), form);
}

std::optional<std::vector<ExtractionOutcome>> outcomes_of_shared_reply(
    std::string_view reply, const std::vector<std::string_view> &source_files, ReplyForm form)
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
        outcomes.push_back(outcome_of_object(std::move(std::get<JsonObject>(metadata.data)), form));
    return outcomes;
}

} // namespace kestrova
