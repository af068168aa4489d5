/*
 * Cuts a byte stream that arrives in arbitrary chunks into one part per expected marker line. New
 * bytes gather in pending_ until they are known not to belong to the marker, then move to content_
 * through keep, and a found marker turns content_ into a finished part. Markers are matched
 * strictly in the order of the expect calls, and at_line_start_ tells whether pending_ begins a
 * line.
 */
#include "exiftool/marked_stream.h"

#include <algorithm>
#include <utility>

namespace kestrova {

void MarkedStream::reset() { *this = MarkedStream(); }

void MarkedStream::expect(const QByteArray &marker, qsizetype limit) { expected_.push_back({ marker, limit }); }

void MarkedStream::feed(QByteArrayView bytes)
{
    pending_ += bytes;
    while (!expected_.empty() && find_marker()) { }
    if (expected_.empty()) {
        pending_.clear(); // nothing was asked for
        return;
    }
    // Hold back what may be the start of the marker line.
    const qsizetype held = std::min(pending_.size(), expected_.front().marker.size() + 1);
    // With "{ready7}" 9 bytes stay back: the 8 of the marker and a CR whose LF has yet to come.
    keep(QByteArrayView(pending_).first(pending_.size() - held));
    pending_.remove(0, pending_.size() - held);
}

bool MarkedStream::find_marker()
{
    const QByteArray &marker = expected_.front().marker;
    for (qsizetype at = pending_.indexOf(marker); at >= 0; at = pending_.indexOf(marker, at + 1)) {
        if (at == 0 ? !at_line_start_ : pending_.at(at - 1) != '\n')
            continue;
        const QByteArrayView rest = QByteArrayView(pending_).sliced(at + marker.size());
        const qsizetype line_end = rest.startsWith('\n') ? 1 : rest.startsWith("\r\n") ? 2 : 0;
        if (line_end == 0)
            continue;
        keep(QByteArrayView(pending_).first(at));
        parts_.push_back({ std::exchange(content_, {}), over_limit_ });
        pending_.remove(0, at + marker.size() + line_end);
        at_line_start_ = true;
        over_limit_ = false;
        expected_.pop_front();
        return true;
    }
    return false;
}

void MarkedStream::keep(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    at_line_start_ = bytes.back() == '\n';
    const qsizetype room = std::max(expected_.front().limit - content_.size(), qsizetype(0));
    // With a limit of 10 and 8 bytes kept, 5 more find room for 2: the rest is dropped and the
    // part counts as cut.
    over_limit_ = over_limit_ || bytes.size() > room;
    content_ += bytes.first(std::min(room, bytes.size()));
}

MarkedStream::Part MarkedStream::take_part()
{
    Part part = std::move(parts_.front());
    parts_.pop_front();
    return part;
}

} // namespace kestrova
