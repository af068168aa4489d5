#pragma once

#include <QString>

#include <vector>

namespace kestrova {

// The rows a result tree shows: top-level rows with their child rows, in display order.
struct TagRow {
    QString tag;
    QString value;
    bool operator==(const TagRow &) const = default;
};

struct TopLevelRow {
    QString text;
    std::vector<TagRow> children;
    bool operator==(const TopLevelRow &) const = default;
};

using TreeRows = std::vector<TopLevelRow>;

} // namespace kestrova
