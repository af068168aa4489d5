#pragma once

#include <chrono>
#include <memory>

class QMessageBox;
class QString;

namespace kestrova {

struct ProbeResult;

// The box that reports a failed ExifTool probe: critical, no parent, plain text.
[[nodiscard]] std::unique_ptr<QMessageBox> exiftool_not_found_box();

// The box that reports an ExifTool that ran as `program` but did not answer the probe within
// `time_limit`: a warning, no parent, plain text. It is there, only slow.
[[nodiscard]] std::unique_ptr<QMessageBox> exiftool_not_answering_box(
    const QString &program, std::chrono::milliseconds time_limit);

// The box that the probe's result calls for, if any.
[[nodiscard]] std::unique_ptr<QMessageBox> probe_box(const ProbeResult &result);

} // namespace kestrova
