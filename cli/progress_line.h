#pragma once

#include <QString>
#include <QTimer>

#include <cstddef>
#include <functional>

namespace kestrova {

class DumpOutput;

// The progress line's text: "2,310 of 10,000 files, 3 failed" (without failures, only the
// first part).
[[nodiscard]] QString progress_text(std::size_t done, std::size_t found, std::size_t failed);

// The progress of a run over many files, kept in place on standard error as DumpOutput's status
// line while the event loop runs, redrawn at most ten times a second and only when it changed or
// a message took it away; the first after a tenth of a second, so that a quick run shows none.
// It is taken away when this object goes.
class ProgressLine {
public:
    // `found`: how many files there are as far as is known (FileSource::found).
    ProgressLine(DumpOutput &output, std::function<std::size_t()> found);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    // One more file done.
    void count(bool failed);

private:
    void draw();

    DumpOutput &output_;
    std::function<std::size_t()> found_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    QString shown_;
    QTimer ticks_;
};

} // namespace kestrova
