/*
 * Flattens a detailed reply in place: each tag's object is replaced by its own `val`, while its ID
 * and raw value move into a list parallel to the members. A malformed tag ends the work with an
 * exception that names the key, and the members before it are then already flattened.
 */
#include "metadata/detailed_reply.h"

#include "metadata/utf8_text.h"
#include "metadata/value_text.h"

#include <string>
#include <string_view>

namespace kestrova {
namespace {

constexpr std::string_view source_file_key = "SourceFile";

const char *kind_name(const JsonValue &value)
{
    // Indexed by the variant's alternative, so the order must follow that of JsonValue's data; two
    // alternatives are numbers, integer and double.
    static constexpr const char *names[]
        = { "null", "a boolean", "a number", "a number", "a string", "an array", "an object" };
    return names[value.data.index()];
}

[[noreturn]] void refuse(std::string_view key, const std::string &what)
{
    throw ReplyShapeError("the tag " + std::string(key) + " in ExifTool's reply " + what);
}

bool is_id(const JsonValue &id)
{
    return std::holds_alternative<std::string_view>(id.data) || std::holds_alternative<JsonInteger>(id.data)
        || std::holds_alternative<JsonDouble>(id.data) || std::holds_alternative<bool>(id.data);
}

} // namespace

std::vector<TagDetails> unwrap_detailed_tags(JsonObject &metadata)
{
    // One entry per member, so details[i] belongs to metadata[i]; SourceFile keeps an empty entry.
    std::vector<TagDetails> details(metadata.size());
    for (std::size_t index = 0; index < metadata.size(); ++index) {
        auto &[key, value] = metadata[index];
        if (key == source_file_key)
            continue;
        auto *tag = std::get_if<JsonObject>(&value.data);
        if (tag == nullptr)
            refuse(key, std::string("is ") + kind_name(value) + ", not an object that holds its value");
        JsonValue *val = nullptr;
        for (auto &[part, content] : *tag) {
            if (part == "val") {
                val = &content;
            } else if (part == "id") {
                if (!is_id(content))
                    refuse(key, std::string("has ") + kind_name(content) + " for its ID");
                // A text ID moves as a string_view, which owns no characters: the text it points
                // into must outlive the details.
                details[index].id = std::move(content);
            } else if (part == "num") {
                details[index].raw = std::move(content);
            }
        }
        // A `val` of null passes, since the pointer tells only whether the part was there.
        if (val == nullptr)
            refuse(key, "has no value (val)");
        // Out of the tag's object first, which the assignment destroys.
        JsonValue plain = std::move(*val);
        value = std::move(plain);
    }
    return details;
}

QString id_text(const JsonValue &id)
{
    if (const auto *text = std::get_if<std::string_view>(&id.data))
        return text_from_utf8(*text);
    // Numbers are what is left for value_text, given an ID that is_id accepts.
    if (const auto *flag = std::get_if<bool>(&id.data))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    return value_text(id);
}

} // namespace kestrova
