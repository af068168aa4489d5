#pragma once

#include "outcome.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

class ExifToolSession;

// One file to print: its path as ExifTool is handed it and, for a folder ExifTool could not
// list, the failure that stands in for its files.
struct DumpItem {
    QByteArray path;
    std::optional<QString> failure;
};

using ExifToolSessions = std::vector<std::unique_ptr<ExifToolSession>>;

// Gets the outcome of each item from up to `jobs` ExifTool sessions side by side (adding to
// `sessions` as needed) and hands it to `deliver` in the order of the items. Only a few
// outcomes wait for their turn at any time, so memory stays flat however many items there
// are. Stops early, returning false, when `deliver` returns false.
using DeliverOutcome = std::function<bool(const DumpItem &, const ExtractionOutcome &)>;
[[nodiscard]] bool extract_in_order(
    const std::vector<DumpItem> &items, ExifToolSessions &sessions, int jobs, const DeliverOutcome &deliver);

} // namespace kestrova
