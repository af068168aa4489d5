#pragma once

#include "cli/file_source.h"
#include "exiftool/exiftool_client.h"
#include "metadata/outcome.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kestrova {

class ExifToolSession;

// The ExifTools of one run, in their stay-open sessions, each started when first asked for.
class ExifToolSessions {
public:
    ExifToolSessions(QString exiftool, ExifToolOptions options);
    ~ExifToolSessions();
    ExifToolSessions(const ExifToolSessions &) = delete;
    ExifToolSessions &operator=(const ExifToolSessions &) = delete;

    [[nodiscard]] ExifToolSession &at(std::size_t index);

private:
    QString exiftool_;
    ExifToolOptions options_;
    std::vector<std::unique_ptr<ExifToolSession>> sessions_;
};

// Asks ExifTool which file types it reads in a folder, through the first `count` sessions at
// once, so that they all load ExifTool side by side; the first answer counts. Throws
// ExifToolError when none can tell.
[[nodiscard]] FileTypes ask_file_types(ExifToolSessions &sessions, std::size_t count);

// Gets the outcome of each item of `source` from up to `jobs` ExifTools side by side and
// hands it to `deliver` in the order of the items. Only a few outcomes wait for their turn
// at any time, so memory stays flat however many items there are. Stops early, returning
// false, when `deliver` returns false.
using DeliverOutcome = std::function<bool(const DumpItem &, const ExtractionOutcome &)>;
[[nodiscard]] bool extract_in_order(
    FileSource &source, ExifToolSessions &sessions, std::size_t jobs, const DeliverOutcome &deliver);

} // namespace kestrova
