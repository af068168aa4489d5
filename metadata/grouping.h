#pragma once

#include "json_value.h"
#include "tree_rows.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace kestrova {

inline constexpr std::size_t cut_limit = 200; // code points
inline constexpr std::string_view cut_marker = " ... [truncated]";
inline constexpr std::string_view general_namespace = "General";

// Tags of one namespace, each subtag once, in the order of first insertion.
struct GroupedNamespace {
    std::string_view name;
    JsonObject tags;
    bool operator==(const GroupedNamespace &) const = default;
};

// Namespaces in the order of first insertion.
using Grouped = std::vector<GroupedNamespace>;

// Whether a whole key, as delivered, is one that is never shown.
[[nodiscard]] bool is_skipped_key(std::string_view key);

// Filters, splits and groups the entries of one file's metadata object. The result's texts
// are views into the object's.
[[nodiscard]] Grouped group_metadata(JsonObject metadata);

// The order of namespaces: rank (0 file, 1 location, 2 other), then the lower-cased name
// as UTF-8, whose byte order is code-point order.
using NamespaceSortKey = std::pair<int, std::string>;
[[nodiscard]] NamespaceSortKey ns_sort_key(std::string_view ns);

// Orders namespaces by ns_sort_key (stably) and tags by subtag in code-point order, and
// writes each value's display text, a string of more than cut_limit code points cut to its
// first cut_limit and cut_marker.
[[nodiscard]] TreeRows ordered_rows(Grouped grouped);

} // namespace kestrova
