#pragma once

#include "exiftool/exiftool_client.h"

#include <QString>

#include <chrono>
#include <optional>

namespace kestrova {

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
