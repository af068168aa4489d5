#pragma once

#include "exiftool_client.h"
#include "outcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrova {

// A path as ExifTool must be given it: a relative path that it would read as an option (or
// an argument file as a comment or blank) as ./path instead.
[[nodiscard]] QString path_argument(const QString &path);
// The same for a path as bytes (UTF-8, or on POSIX the bytes of the file name).
[[nodiscard]] QByteArray path_argument(const QByteArray &path);

// The arguments of one extraction: "-j" and the path_argument.
[[nodiscard]] QStringList extraction_arguments(const QString &path);

// Opens a client with `exiftool`, extracts the metadata of `path`, decodes it and closes
// the client; every failure ends in the error outcome.
[[nodiscard]] ExtractionOutcome run_extraction(
    const QString &exiftool, const QString &path, const ExifToolOptions &options = {});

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
