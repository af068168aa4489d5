#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <deque>

namespace kestrova {

// One of ExifTool's output streams in its stay-open mode, cut into the parts of successive
// commands: each command's part ends with a marker line, which may end in CR LF, as text
// written on Windows does. Only a whole line counts as the marker: a file name in a message
// may hold its text. Of each part at most a limit is kept; the rest is dropped as it comes.
class MarkedStream {
public:
    struct Part {
        QByteArray bytes;
        bool cut = false; // it was longer than its limit
        bool operator==(const Part &) const = default;
    };

    // Forgets everything: a fresh ExifTool.
    void reset();
    // The next command's part ends with the line `marker`.
    void expect(const QByteArray &marker, qsizetype limit);
    void feed(QByteArrayView bytes);
    [[nodiscard]] bool has_part() const { return !parts_.empty(); }
    // The oldest whole part not yet taken.
    [[nodiscard]] Part take_part();
    // Whether the part being read now has grown beyond its limit.
    [[nodiscard]] bool over_limit() const { return over_limit_; }

private:
    bool find_marker();
    void keep(QByteArrayView bytes);

    struct Expected {
        QByteArray marker;
        qsizetype limit;
    };
    std::deque<Expected> expected_;
    std::deque<Part> parts_;
    QByteArray content_;
    QByteArray pending_; // not yet part of content_: may hold the start of the marker line
    bool at_line_start_ = true;
    bool over_limit_ = false;
};

} // namespace kestrova
