#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

// The rows a result tree shows: top-level rows with their child rows, in display order.

// What a tag holds beyond its two cells: the display text of its value uncut, where the cell's is
// cut (null otherwise); and from a reply with IDs and raw values (-l -H), where ExifTool gives
// them, the tag's ID as text ("0x0112", "FileName") and the display text of its raw value (`num`,
// which ExifTool gives only where it differs from the value), cut as a value is, and uncut where
// that is cut.
struct TagTexts {
    QString value_uncut;
    std::optional<QString> id;
    std::optional<QString> raw_value;
    QString raw_value_uncut;
    bool operator==(const TagTexts &) const = default;
};

struct TagRow {
    QString tag;
    QString value; // the value's display text as the "Value" cell shows it: cut past cut_limit
    // Shared by the copies of a row; none for a tag that has nothing beyond its cells, as most
    // tags of a plain reply, so that they cost nothing more.
    std::shared_ptr<const TagTexts> texts {};

    // The value's display text whole (as Copy Value copies it), or as the cell shows it.
    [[nodiscard]] const QString &whole_value() const
    {
        return texts && !texts->value_uncut.isNull() ? texts->value_uncut : value;
    }
    [[nodiscard]] const QString &shown_value(bool whole) const { return whole ? whole_value() : value; }
    // The tag's ID; nothing where ExifTool gave none.
    [[nodiscard]] const QString *id() const { return texts && texts->id ? &*texts->id : nullptr; }
    // The raw value's display text, as its cell would show it or whole; nothing where the tag has
    // no raw value of its own.
    [[nodiscard]] const QString *raw_value(bool whole = false) const
    {
        if (!texts || !texts->raw_value)
            return nullptr;
        return whole && !texts->raw_value_uncut.isNull() ? &texts->raw_value_uncut : &*texts->raw_value;
    }

    friend bool operator==(const TagRow &a, const TagRow &b)
    {
        return a.tag == b.tag && a.value == b.value
            && (a.texts == b.texts || (a.texts ? *a.texts : TagTexts {}) == (b.texts ? *b.texts : TagTexts {}));
    }
};

// A tag's row with `texts`, which it keeps only when they hold anything.
[[nodiscard]] inline TagRow tag_row(QString tag, QString value, TagTexts texts)
{
    TagRow row { std::move(tag), std::move(value) };
    if (!(texts == TagTexts {}))
        row.texts = std::make_shared<const TagTexts>(std::move(texts));
    return row;
}

struct TopLevelRow {
    QString text;
    std::vector<TagRow> children;
    bool operator==(const TopLevelRow &) const = default;
};

using TreeRows = std::vector<TopLevelRow>;

// What the text of the rows (every copy, kestrova-dump's output) and the find rule show of each
// tag besides its name and its value as the cell shows it. All off gives the plain text.
struct TagView {
    bool whole_values = false; // each value, and raw value, uncut
    bool ids = false; // each tag's ID after its name, "Tag [ID]: value"
    bool raw_values = false; // each raw value on a line of its own after its tag's, "Tag#: raw"
    bool operator==(const TagView &) const = default;
};

} // namespace kestrova
