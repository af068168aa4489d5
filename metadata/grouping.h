#pragma once

#include "metadata/detailed_reply.h"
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
    std::vector<TagDetails> details {}; // of each tag, from a detailed reply; empty from a plain one
    bool operator==(const GroupedNamespace &) const = default;
};

// Namespaces in the order of first insertion.
using Grouped = std::vector<GroupedNamespace>;

// Filters, splits and groups the entries of one file's metadata object, each with its details
// when `details` holds those of every entry. The result's texts are views into the object's.
[[nodiscard]] Grouped group_metadata(JsonObject metadata, std::vector<TagDetails> details = {});

// The order of namespaces: rank (0 file, 1 location, 2 other), then the lower-cased name
// as UTF-8, whose byte order is code-point order.
using NamespaceSortKey = std::pair<int, std::string>;
[[nodiscard]] NamespaceSortKey ns_sort_key(std::string_view ns);

// Orders namespaces by ns_sort_key (stably) and tags by subtag in code-point order, each
// tag's row holding its display_text and the texts of its details.
[[nodiscard]] TreeRows ordered_rows(Grouped grouped);

} // namespace kestrova
