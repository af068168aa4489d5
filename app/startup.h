#pragma once

#include <QString>

#include <memory>

class QMessageBox;

namespace kestrova {

// The box that reports a failed ExifTool probe: critical, no parent, plain text.
[[nodiscard]] std::unique_ptr<QMessageBox> exiftool_not_found_box();

// Probes ExifTool at `exiftool` and, when it cannot be run, shows exiftool_not_found_box
// until the user closes it.
void probe_exiftool_or_report(const QString &exiftool);

} // namespace kestrova
