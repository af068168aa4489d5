#pragma once

#include "exiftool/exiftool_client.h"
#include "metadata/outcome.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kestrova {

// A path as ExifTool must be given it, so that it can only ever be read as a file name: one
// that does not begin with an ASCII letter or digit, '.', '_' or a slash goes behind "./".
// ExifTool reads an argument that begins with '-' or U+2212 MINUS SIGN as an option, an
// argument file's line that begins with '#' as a comment and one that begins with a blank
// without it; whatever else a later version may take so cannot begin a kept path either.
[[nodiscard]] QByteArray path_argument(const QByteArray &path);

// A path of the file system as the bytes to hand ExifTool: UTF-8 on Windows, the file name's
// own bytes elsewhere.
[[nodiscard]] QByteArray path_bytes(const QString &path);

// What asks ExifTool for a reply of `form`: nothing for the plain one, "-l" and "-H" for IDs and
// raw values (after the arguments common to all commands, before "-j").
[[nodiscard]] QByteArrayList reply_form_arguments(ReplyForm form);

// The arguments of one extraction: those of the reply's form, "-j" and the path_argument.
[[nodiscard]] QByteArrayList extraction_arguments(const QByteArray &path, ReplyForm form = ReplyForm::Plain);

// The outcome of one extraction from ExifTool's reply to it.
[[nodiscard]] ExtractionOutcome outcome_of(
    const ExifToolReply &reply, FurtherObjects further = FurtherObjects::Ignored, ReplyForm form = ReplyForm::Plain);

// How every extraction of `path` ends: a path that leads to ExifTool's own output
// (leads_to_own_pipe) fails at once, before `reply` is called; otherwise the outcome of the reply
// that `reply` gets from ExifTool, the error outcome of what it throws, or nothing when it gives
// up without a reply.
[[nodiscard]] std::optional<ExtractionOutcome> guarded_extraction(const QByteArray &path, FurtherObjects further,
    const std::function<std::optional<ExifToolReply>()> &reply, ReplyForm form = ReplyForm::Plain);

// Opens a client with `exiftool`, extracts the metadata of `path` (bytes, as path_bytes
// gives them), decodes it and closes the client; every failure ends in the error outcome. A
// path that leads to ExifTool's own output (leads_to_own_pipe) fails at once.
[[nodiscard]] ExtractionOutcome run_extraction(const QString &exiftool, const QByteArray &path,
    const ExifToolOptions &options = {}, FurtherObjects further = FurtherObjects::Ignored,
    ReplyForm form = ReplyForm::Plain);

// How long the start-up probe waits for ExifTool: its first start can be slow, as when a virus
// scanner checks each of its files the first time.
inline constexpr std::chrono::milliseconds probe_time_limit = std::chrono::minutes(2);

// What the start-up probe found.
struct ProbeResult {
    enum class Kind {
        Answered,
        Failed, // missing, could not be run, or stopped without an answer
        TimedOut, // ran, but did not answer within the time limit
    };
    Kind kind = Kind::Answered;
    QString program; // the program that ran, as found; empty when none was found
    std::chrono::milliseconds time_limit {};
};

// The start-up probe, "-ver". It starts on construction, so that other work can go on while
// ExifTool loads; `result` waits for its end and closes the client.
class ExifToolProbe {
public:
    explicit ExifToolProbe(const QString &exiftool, const ExifToolOptions &options = probe_options());
    [[nodiscard]] ProbeResult result();

    // The client's defaults, but with probe_time_limit.
    [[nodiscard]] static ExifToolOptions probe_options();

private:
    std::optional<ExifToolClient> client_;
    std::chrono::milliseconds time_limit_;
    std::optional<QString> timed_out_program_; // when it did not take its command in time
};

} // namespace kestrova
