#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

// The rows a result tree shows: top-level rows with their child rows, in display order.
struct TagRow {
    QString tag;
    QString value; // the value's display text as the "Value" cell shows it: cut past cut_limit
    // The display text uncut, where `value` is cut; null otherwise, so that a value that is not
    // cut costs nothing more.
    QString value_uncut {};
    // From a reply with IDs and raw values (-l -H), where ExifTool gives them: the tag's ID as
    // text ("0x0112", "FileName"), and the display text of its raw value (`num`, which ExifTool
    // gives only where it differs from the value), cut as `value` is, and uncut where that is cut.
    std::optional<QString> id {};
    std::optional<QString> raw_value {};
    QString raw_value_uncut {};

    // The value's display text whole (as Copy Value copies it), or as the cell shows it.
    [[nodiscard]] const QString &whole_value() const { return value_uncut.isNull() ? value : value_uncut; }
    [[nodiscard]] const QString &shown_value(bool whole) const { return whole ? whole_value() : value; }
    // The raw value's display text, whole or cut; nothing where the tag has no raw value.
    [[nodiscard]] const QString *shown_raw_value(bool whole) const
    {
        if (!raw_value)
            return nullptr;
        return whole && !raw_value_uncut.isNull() ? &raw_value_uncut : &*raw_value;
    }

    bool operator==(const TagRow &) const = default;
};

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
