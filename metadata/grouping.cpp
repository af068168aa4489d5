#include "grouping.h"

#include "value_text.h"

#include <QString>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace kestrova {
namespace {

constexpr std::array<std::string_view, 8> skip_keys = {
    "Directory",     "MakerNotes",     "PreviewImage",    "ExifByteOrder",
    "JPEGThumbnail", "ThumbnailImage", "ExifToolVersion", "FileTypeExtension",
};

constexpr std::size_t dropped = static_cast<std::size_t>(-1);

QString from_utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Full Unicode lower-casing (Qt applies the special cases, such as U+0130 becoming two code points).
std::string lower_case(std::string_view text) { return from_utf8(text).toLower().toStdString(); }

bool is_dropped_namespace(std::string_view ns) { return lower_case(ns) == "exiftool"; }

bool is_skipped_value(const JsonValue &value)
{
    if (std::holds_alternative<std::nullptr_t>(value.data))
        return true;
    const auto *text = std::get_if<std::string>(&value.data);
    return text != nullptr && text->empty();
}

QString value_text(const JsonValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value.data))
        return from_utf8(*text);
    return from_utf8(display_text(value));
}

} // namespace

bool is_skipped_key(std::string_view key)
{
    return std::find(skip_keys.begin(), skip_keys.end(), key) != skip_keys.end();
}

void cut_long_text(std::string &text)
{
    if (text.size() <= cut_limit)
        return;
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
    // The views point into the keys of `metadata`, which stay in place while it lives.
    std::unordered_map<std::string_view, std::size_t> namespace_index;
    std::vector<std::unordered_map<std::string_view, std::size_t>> subtag_index;
    for (auto &[key, value] : metadata) {
        if (is_skipped_key(key) || is_skipped_value(value))
            continue;
        if (auto *text = std::get_if<std::string>(&value.data))
            cut_long_text(*text);
        const std::string_view whole_key = key;
        const std::size_t colon = whole_key.find(':');
        const std::string_view ns = colon == std::string_view::npos ? general_namespace : whole_key.substr(0, colon);
        const std::string_view subtag = colon == std::string_view::npos ? whole_key : whole_key.substr(colon + 1);

        const auto [ns_entry, new_namespace] = namespace_index.try_emplace(ns, dropped);
        if (new_namespace && !is_dropped_namespace(ns)) {
            ns_entry->second = grouped.size();
            grouped.push_back({std::string(ns), {}});
            subtag_index.emplace_back();
        }
        if (ns_entry->second == dropped)
            continue;

        JsonObject &tags = grouped[ns_entry->second].tags;
        const auto [tag_entry, new_tag] = subtag_index[ns_entry->second].try_emplace(subtag, tags.size());
        if (new_tag)
            tags.emplace_back(std::string(subtag), std::move(value));
        else
            tags[tag_entry->second].second = std::move(value);
    }
    return grouped;
}

NamespaceSortKey ns_sort_key(std::string_view ns)
{
    std::string lower = lower_case(ns);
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
    std::vector<const JsonMember *> tags;
    for (const auto &[key, index] : order) {
        const GroupedNamespace &ns = grouped[index];
        tags.clear();
        for (const JsonMember &tag : ns.tags)
            tags.push_back(&tag);
        // std::string compares bytes as unsigned, so UTF-8 sorts in code-point order.
        std::sort(tags.begin(), tags.end(), [](const JsonMember *a, const JsonMember *b) { return a->first < b->first; });

        TopLevelRow &row = rows.emplace_back(TopLevelRow{from_utf8(ns.name), {}});
        row.children.reserve(tags.size());
        for (const JsonMember *tag : tags)
            row.children.push_back({from_utf8(tag->first), value_text(tag->second)});
    }
    return rows;
}

} // namespace kestrova
