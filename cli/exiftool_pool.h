#pragma once

#include "cli/file_source.h"
#include "exiftool/exiftool_client.h"

#include <QString>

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

} // namespace kestrova
