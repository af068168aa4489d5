#include "metadata/grouping.h"

#include "metadata/utf8_text.h"
#include "metadata/value_text.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

namespace kestrova {
namespace {

// Whole keys, as delivered, that are never shown. The viewer asks ExifTool for group-prefixed
// keys (-G0:1), so in its replies these match nothing: File:System:Directory and
// File:FileTypeExtension are shown, and ExifTool:ExifToolVersion goes with its namespace. That
// is the rule, not an oversight: only a key without a group prefix is skipped by name.
constexpr std::array<std::string_view, 8> skip_keys = {
    "Directory",
    "MakerNotes",
    "PreviewImage",
    "ExifByteOrder",
    "JPEGThumbnail",
    "ThumbnailImage",
    "ExifToolVersion",
    "FileTypeExtension",
};

constexpr std::string_view general_namespace = "General";

constexpr std::size_t dropped = static_cast<std::size_t>(-1);

bool is_dropped_namespace(std::string_view ns) { return full_lower_case(ns) == "exiftool"; }

// Whether a whole key, as delivered, is one that is never shown.
bool is_skipped_key(std::string_view key)
{
    return std::find(skip_keys.begin(), skip_keys.end(), key) != skip_keys.end();
}

bool is_skipped_value(const JsonValue &value)
{
    if (std::holds_alternative<std::nullptr_t>(value.data))
        return true;
    const auto *text = std::get_if<std::string_view>(&value.data);
    return text != nullptr && text->empty();
}

// Eight bytes of a text from `offset` as a big-endian number, zero-padded: comparing these
// numbers orders texts as comparing their bytes does, most often without reading them.
std::uint64_t bytes_at(std::string_view text, std::size_t offset)
{
    std::uint64_t value = 0;
    for (std::size_t i = offset; i < offset + 8; ++i)
        value = value << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
    return value;
}

// Subtags are unique and compared as unsigned bytes, which puts UTF-8 in code-point order.
// Sixteen bytes are held, as subtags often share a group of eight or more, like "ExifIFD:".
struct SortableTag {
    std::uint64_t head;
    std::uint64_t next;
    std::string_view subtag;
    std::size_t row; // the tag's row, made in the order of the metadata

    bool operator<(const SortableTag &other) const
    {
        if (head != other.head)
            return head < other.head;
        return next != other.next ? next < other.next : subtag < other.subtag;
    }
};

TagRow row_of_tag(std::string_view subtag, const JsonValue &value, const TagDetails *details)
{
    DisplayText text = display_text(value);
    if (text.uncut.isNull() && details == nullptr)
        return { text_from_utf8(subtag), std::move(text.shown) };
    TagTexts texts { std::move(text.uncut), {}, {}, {} };
    if (details != nullptr && details->id)
        texts.id = id_text(*details->id);
    if (details != nullptr && details->raw) {
        DisplayText raw = display_text(*details->raw);
        texts.raw_value = std::move(raw.shown);
        texts.raw_value_uncut = std::move(raw.uncut);
    }
    return tag_row(text_from_utf8(subtag), std::move(text.shown), std::move(texts));
}

} // namespace

Grouped group_metadata(JsonObject metadata, std::vector<TagDetails> details)
{
    const bool detailed = !details.empty();
    Grouped grouped;
    std::unordered_map<std::string_view, std::size_t> namespace_index;
    // ExifTool writes each namespace's keys together: the last one found is tried first.
    std::string_view last_name;
    std::size_t last = dropped;
    bool found_any = false;
    // The decoder made keys unique, so a namespace and subtag meet twice only when a bare key
    // and a "General:" key name the same tag; only General needs an index of its subtags.
    std::unordered_map<std::string_view, std::size_t> general_index;
    for (std::size_t index = 0; index < metadata.size(); ++index) {
        auto &[key, value] = metadata[index];
        if (is_skipped_key(key) || is_skipped_value(value))
            continue;
        const std::size_t colon = key.find(':');
        const std::string_view ns = colon == std::string_view::npos ? general_namespace : key.substr(0, colon);

        if (!found_any || ns != last_name) {
            const auto [entry, added] = namespace_index.try_emplace(ns, dropped);
            if (added && !is_dropped_namespace(ns)) {
                entry->second = grouped.size();
                grouped.push_back({ ns, {} });
            }
            last = entry->second;
            last_name = ns;
            found_any = true;
        }
        if (last == dropped)
            continue;

        const std::string_view subtag = colon == std::string_view::npos ? key : key.substr(colon + 1);
        JsonObject &tags = grouped[last].tags;
        if (grouped[last].name == general_namespace) {
            const auto [entry, added] = general_index.try_emplace(subtag, tags.size());
            if (!added) {
                tags[entry->second].second = std::move(value);
                if (detailed)
                    grouped[last].details[entry->second] = std::move(details[index]);
                continue;
            }
        }
        tags.push_back({ subtag, std::move(value) });
        if (detailed)
            grouped[last].details.push_back(std::move(details[index]));
    }
    return grouped;
}

NamespaceSortKey ns_sort_key(std::string_view ns)
{
    std::string lower = full_lower_case(ns);
    const auto contains = [&lower](std::string_view part) { return lower.find(part) != std::string::npos; };
    int rank = 2;
    if (lower.starts_with("file"))
        rank = 0;
    else if (contains("gps") || contains("location") || contains("latitude") || contains("longitude"))
        rank = 1;
    return { rank, std::move(lower) };
}

TreeRows ordered_rows(Grouped grouped)
{
    std::vector<std::pair<NamespaceSortKey, std::size_t>> order;
    order.reserve(grouped.size());
    for (std::size_t i = 0; i < grouped.size(); ++i)
        order.emplace_back(ns_sort_key(grouped[i].name), i);
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    TreeRows rows;
    rows.reserve(grouped.size());
    std::vector<SortableTag> tags;
    std::vector<TagRow> unordered;
    for (const auto &[key, index] : order) {
        const GroupedNamespace &ns = grouped[index];
        // Texts are made in the order of the reply, which reads its memory front to back; only
        // the finished rows are then put in order.
        tags.clear();
        tags.reserve(ns.tags.size());
        unordered.clear();
        unordered.reserve(ns.tags.size());
        for (std::size_t t = 0; t < ns.tags.size(); ++t) {
            const auto &[subtag, value] = ns.tags[t];
            tags.push_back({ bytes_at(subtag, 0), bytes_at(subtag, 8), subtag, unordered.size() });
            unordered.push_back(row_of_tag(subtag, value, ns.details.empty() ? nullptr : &ns.details[t]));
        }
        std::sort(tags.begin(), tags.end());

        TopLevelRow &row = rows.emplace_back(TopLevelRow { text_from_utf8(ns.name), {} });
        row.children.reserve(tags.size());
        for (const SortableTag &tag : tags)
            row.children.push_back(std::move(unordered[tag.row]));
    }
    return rows;
}

} // namespace kestrova
