#pragma once

#include "exiftool/file_path.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QString;
class QWidget;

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

// What the command line names, once the application object has taken out the options that Qt
// knows as its own: its first argument, if any and not empty. On POSIX from the bytes left in
// `argv` (QApplication::arguments would turn those that are not UTF-8 into U+FFFD); on Windows
// from the UTF-16 command line.
[[nodiscard]] std::optional<FilePath> command_line_file(int argc, char *argv[]);

// Polishes and lays out the top-level `window` and creates its native window, left unmapped, so
// that what `show` still has to do once ExifTool has answered is little more than mapping it.
void prepare_to_show(QWidget &window);

// Calls `action` once, as the top-level `window` first comes onto the screen, before it is
// painted: the window manager has framed it by then.
void on_first_expose(QWidget &window, std::function<void()> action);

} // namespace kestrova
