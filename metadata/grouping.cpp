#include "grouping.h"

#include "lower_case.h"
#include "utf8_text.h"
#include "value_text.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace kestrova {
namespace {

constexpr std::array<std::string_view, 8> skip_keys = {
    "Directory",     "MakerNotes",     "PreviewImage",    "ExifByteOrder",
    "JPEGThumbnail", "ThumbnailImage", "ExifToolVersion", "FileTypeExtension",
};

constexpr std::size_t dropped = static_cast<std::size_t>(-1);

bool is_dropped_namespace(std::string_view ns) { return full_lower_case(ns) == "exiftool"; }

bool is_skipped_value(const JsonValue &value)
{
    if (std::holds_alternative<std::nullptr_t>(value.data))
        return true;
    const auto *text = std::get_if<std::string>(&value.data);
    return text != nullptr && text->empty();
}

// Eight bytes at a time: no byte with its high bit set.
bool is_ascii(std::string_view text)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

QString value_text(const JsonValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value.data))
        return text_from_utf8(*text);
    return text_from_utf8(display_text(value));
}

// The first eight bytes of a text as a big-endian number, zero-padded: comparing these
// numbers orders texts as comparing their bytes does, most often without reading them.
std::uint64_t leading_bytes(std::string_view text)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value = value << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
    return value;
}

// Subtags are unique and compared as unsigned bytes, which puts UTF-8 in code-point order.
struct SortableTag {
    std::uint64_t prefix;
    std::string_view subtag;
    const JsonValue *value;

    bool operator<(const SortableTag &other) const
    {
        return prefix != other.prefix ? prefix < other.prefix : subtag < other.subtag;
    }
};

} // namespace

bool is_skipped_key(std::string_view key)
{
    return std::find(skip_keys.begin(), skip_keys.end(), key) != skip_keys.end();
}

void cut_long_text(std::string &text)
{
    if (text.size() <= cut_limit)
        return;
    if (is_ascii(std::string_view(text).substr(0, cut_limit))) {
        text.resize(cut_limit);
        text += cut_marker;
        return;
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue; // continuation byte: inside the current code point
        if (count == cut_limit) {
            text.resize(i);
            text += cut_marker;
            return;
        }
        ++count;
    }
}

Grouped group_metadata(JsonObject metadata)
{
    Grouped grouped;
    std::unordered_map<std::string, std::size_t> namespace_index;
    // ExifTool writes each namespace's keys together: the last one found is tried first.
    std::string last_name;
    std::size_t last = dropped;
    bool found_any = false;
    // The decoder made keys unique, so a namespace and subtag meet twice only when a bare key
    // and a "General:" key name the same tag; only General needs an index of its subtags.
    std::unordered_map<std::string, std::size_t> general_index;
    for (auto &[key, value] : metadata) {
        if (is_skipped_key(key) || is_skipped_value(value))
            continue;
        if (auto *text = std::get_if<std::string>(&value.data))
            cut_long_text(*text);
        const std::size_t colon = key.find(':');
        const std::string_view ns = colon == std::string::npos ? general_namespace : std::string_view(key).substr(0, colon);

        if (!found_any || ns != last_name) {
            const auto [entry, added] = namespace_index.try_emplace(std::string(ns), dropped);
            if (added && !is_dropped_namespace(ns)) {
                entry->second = grouped.size();
                grouped.push_back({std::string(ns), {}});
            }
            last = entry->second;
            last_name.assign(ns);
            found_any = true;
        }
        if (last == dropped)
            continue;

        std::string subtag = std::move(key);
        if (colon != std::string::npos)
            subtag.erase(0, colon + 1);
        JsonObject &tags = grouped[last].tags;
        if (grouped[last].name == general_namespace) {
            const auto [entry, added] = general_index.try_emplace(subtag, tags.size());
            if (!added) {
                tags[entry->second].second = std::move(value);
                continue;
            }
        }
        tags.push_back({std::move(subtag), std::move(value)});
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
    return {rank, std::move(lower)};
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
    for (const auto &[key, index] : order) {
        const GroupedNamespace &ns = grouped[index];
        tags.clear();
        tags.reserve(ns.tags.size());
        for (const auto &[subtag, value] : ns.tags)
            tags.push_back({leading_bytes(subtag), subtag, &value});
        std::sort(tags.begin(), tags.end());

        TopLevelRow &row = rows.emplace_back(TopLevelRow{text_from_utf8(ns.name), {}});
        row.children.reserve(tags.size());
        for (const SortableTag &tag : tags)
            row.children.push_back({text_from_utf8(tag.subtag), value_text(*tag.value)});
    }
    return rows;
}

} // namespace kestrova
