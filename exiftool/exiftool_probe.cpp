/*
 * Launches ExifTool with "-ver" on construction and later turns the way that command ended into a
 * ProbeResult. An ExifToolError from starting it is held back until result is called, which
 * recognises it by timed_out_program_ or an empty client_.
 */
#include "exiftool/exiftool_probe.h"

namespace kestrova {

ExifToolProbe::ExifToolProbe(const QString &exiftool, const ExifToolOptions &options)
    : time_limit_(options.time_limit)
{
    try {
        client_.emplace(exiftool, options);
        client_->start({ "-ver" });
    } catch (const ExifToolTimeout &) {
        // It ran, but did not even take its command in time.
        timed_out_program_ = client_->program();
        // program() refers into the client, so the name is copied before this destroys it.
        client_.reset();
    } catch (const ExifToolError &) {
        client_.reset();
    }
}

ExifToolOptions ExifToolProbe::probe_options()
{
    ExifToolOptions options;
    options.time_limit = probe_time_limit;
    return options;
}

ProbeResult ExifToolProbe::result()
{
    if (timed_out_program_)
        return { ProbeResult::Kind::TimedOut, *timed_out_program_, time_limit_ };
    if (!client_)
        return { ProbeResult::Kind::Failed, {}, time_limit_ };
    ProbeResult result { ProbeResult::Kind::Answered, client_->program(), time_limit_ };
    try {
        (void)client_->finish();
    } catch (const ExifToolTimeout &) {
        result.kind = ProbeResult::Kind::TimedOut;
    } catch (const ExifToolError &) {
        result.kind = ProbeResult::Kind::Failed;
    }
    // With the client gone, a second call would report Failed, even after Answered.
    client_.reset();
    return result;
}

} // namespace kestrova
