#pragma once

#include "exiftool/exiftool_client.h"
#include "metadata/outcome.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QObject;

namespace kestrova {

// One extraction, as run_extraction makes it, while the calling thread's event loop runs on, so
// that a window goes on painting and answering its desktop and screen readers as ExifTool works.
// Whatever that loop delivers meanwhile is the caller's to keep in bounds. Stops ExifTool and
// returns nothing when the loop is told to end first (the application quits), or when `owner`
// is destroyed meanwhile.
[[nodiscard]] std::optional<ExtractionOutcome> run_extraction_in_event_loop(
    const QString &exiftool, const QByteArray &path, const QObject *owner, const ExifToolOptions &options = {});

} // namespace kestrova
