#pragma once

#include <QDialog>
#include <QString>

#include <chrono>
#include <memory>

class QMessageBox;

namespace kestrova {

// The boxes the viewer opens: those that report the start-up probe, and Show Value's.

struct ProbeResult;

// The box that reports a failed ExifTool probe: critical, no parent, plain text.
[[nodiscard]] std::unique_ptr<QMessageBox> exiftool_not_found_box();

// The box that reports an ExifTool that ran as `program` but did not answer the probe within
// `time_limit`: a warning, no parent, plain text. It is there, only slow.
[[nodiscard]] std::unique_ptr<QMessageBox> exiftool_not_answering_box(
    const QString &program, std::chrono::milliseconds time_limit);

// The box that the probe's result calls for, if any.
[[nodiscard]] std::unique_ptr<QMessageBox> probe_box(const ProbeResult &result);

// Show Value's box over `parent`: titled with a tag's key (the name a screen reader hears), the
// value whole in a read-only plain-text view (wrapped, selectable; Ctrl+A and Ctrl+C), "Copy",
// which copies it all, and "Close" (Escape). Its parts are found by their object names
// ("value_box", "value_text", "value_copy", "value_close").
class ValueBox : public QDialog {
    Q_OBJECT

public:
    ValueBox(const QString &key, const QString &value, QWidget *parent);
};

} // namespace kestrova
