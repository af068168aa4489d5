#include "cli/progress_line.h"

#include "cli/dump_output.h"

#include <QLocale>

#include <chrono>

namespace kestrova {

QString progress_text(std::size_t done, std::size_t found, std::size_t failed)
{
    // Digits in groups of three with commas, whatever the user's locale, as the rest of the
    // program's text is English.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    const auto number = [](std::size_t n) { return english.toString(static_cast<qulonglong>(n)); };
    QString text = number(done) + QStringLiteral(" of ") + number(found)
        + (found == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    if (failed > 0)
        text += QStringLiteral(", ") + number(failed) + QStringLiteral(" failed");
    return text;
}

ProgressLine::ProgressLine(DumpOutput &output, std::function<std::size_t()> found)
    : output_(output)
    , found_(std::move(found))
{
    // Precise: a coarse timer may come a twentieth early, and so more than ten times a second.
    ticks_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks_, &QTimer::timeout, &ticks_, [this] { draw(); });
    ticks_.start(std::chrono::milliseconds(100));
}

ProgressLine::~ProgressLine() { output_.clear_status(); }

void ProgressLine::count(bool failed)
{
    ++done_;
    failed_ += failed ? 1 : 0;
}

void ProgressLine::draw()
{
    const QString text = progress_text(done_, found_(), failed_);
    if (text == shown_ && output_.status_shown())
        return;
    output_.show_status(text);
    shown_ = text;
}

} // namespace kestrova
