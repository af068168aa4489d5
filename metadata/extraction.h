#pragma once

#include "exiftool_client.h"
#include "outcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrova {

// The arguments of one extraction. A relative path that ExifTool would read as an option
// (or an argument file as a comment or blank) is given as ./path instead.
[[nodiscard]] QStringList extraction_arguments(const QString &path);

// Opens a client with `exiftool`, extracts the metadata of `path`, decodes it and closes
// the client; every failure ends in the error outcome.
[[nodiscard]] ExtractionOutcome run_extraction(const QString &exiftool, const QString &path,
                                               const ExifToolOptions &options = {});

// The start-up probe, "-ver". It starts on construction, so that other work can go on while
// ExifTool loads; `succeeded` waits for its end and closes the client.
class ExifToolProbe {
public:
    explicit ExifToolProbe(const QString &exiftool, const ExifToolOptions &options = {});
    [[nodiscard]] bool succeeded();

private:
    std::optional<ExifToolClient> client_;
};

} // namespace kestrova
