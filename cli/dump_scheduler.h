#pragma once

#include "cli/exiftool_pool.h"
#include "cli/file_source.h"
#include "cli/outcome_window.h"

namespace kestrova {

// Gets the outcome of each item of `source` from up to `jobs` ExifTools side by side, asked for
// replies of `form`, and hands it to `deliver` in the order of the items. Only a few outcomes
// wait for their turn at any time, so memory stays flat however many items there are. Stops
// early, returning false, when `deliver` returns false.
[[nodiscard]] bool extract_in_order(FileSource &source, ExifToolSessions &sessions, std::size_t jobs,
    const DeliverOutcome &deliver, ReplyForm form = ReplyForm::Plain);

} // namespace kestrova
