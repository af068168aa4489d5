#pragma once

#include "metadata/json_reader.h"
#include "metadata/tree_rows.h"

#include <string>
#include <string_view>
#include <utility>

namespace kestrova {

// Tags of one namespace, each subtag once, in the order of first insertion.
struct GroupedNamespace {
    std::string_view name;
    JsonObject tags;
    bool operator==(const GroupedNamespace &) const = default;
};

// Namespaces in the order of first insertion.
using Grouped = std::vector<GroupedNamespace>;

// Filters, splits and groups the entries of one file's metadata object. The result's texts
// are views into the object's.
[[nodiscard]] Grouped group_metadata(JsonObject metadata);

// The order of namespaces: rank (0 file, 1 location, 2 other), then the lower-cased name
// as UTF-8, whose byte order is code-point order.
using NamespaceSortKey = std::pair<int, std::string>;
[[nodiscard]] NamespaceSortKey ns_sort_key(std::string_view ns);

// Orders namespaces by ns_sort_key (stably) and tags by subtag in code-point order, each
// tag's row holding its value_text.
[[nodiscard]] TreeRows ordered_rows(Grouped grouped);

} // namespace kestrova
