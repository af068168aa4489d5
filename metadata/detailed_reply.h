#pragma once

#include "metadata/json_reader.h"
#include "metadata/tree_rows.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace kestrova {

// How ExifTool writes each tag of its reply: its value alone ("-j"), or, with IDs and raw values
// ("-l -H -j"), an object that holds the value as `val`, the tag's ID as `id`, the raw value as
// `num` where that differs from `val`, and more that is not shown (`desc`, `lang`):
//   "EXIF:IFD0:Orientation": {"desc": "Orientation", "id": "0x0112", "num": 1, "val": "Horizontal (normal)"}
// "SourceFile" stays a plain value in either.
enum class ReplyForm { Plain, Detailed };

// The form of reply that a view needs: IDs and raw values come only with the detailed one.
[[nodiscard]] inline ReplyForm reply_form_for(const TagView &view)
{
    return view.ids || view.raw_values ? ReplyForm::Detailed : ReplyForm::Plain;
}

// A detailed reply that does not have that form, in plain words.
class ReplyShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a tag of a detailed reply holds beside its value.
struct TagDetails {
    std::optional<JsonValue> id;
    std::optional<JsonValue> raw; // `num`
    bool operator==(const TagDetails &) const = default;
};

// Turns the metadata object of a detailed reply into the plain reply's (each key with its `val`,
// in the same order) and returns each member's details, in that order. Throws ReplyShapeError for
// a tag that is not an object or has no `val`, or whose ID is not a text, a number or a boolean.
[[nodiscard]] std::vector<TagDetails> unwrap_detailed_tags(JsonObject &metadata);

// A tag's ID as text: a text as it is, a number as its digits, a boolean as ExifTool wrote it (it
// writes an ID that reads "true" or "false" as one).
[[nodiscard]] QString id_text(const JsonValue &id);

} // namespace kestrova
