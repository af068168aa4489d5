/*
 * Builds the message box for the outcome of the ExifTool probe: none for an answer, a warning for
 * a time-out, a critical box for a failure. The boxes come back unshown, and the caller owns and
 * runs them.
 */
#include "app/probe_box.h"

#include "exiftool/exiftool_probe.h"

#include <QDir>
#include <QMessageBox>

namespace kestrova {

std::unique_ptr<QMessageBox> exiftool_not_found_box()
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("ExifTool Not Found"),
        QStringLiteral("EXIF Tool needs to be preinstalled and PATH added.\n\n"
                       "See the HELP in the interface if struggling to do this."),
        QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

std::unique_ptr<QMessageBox> exiftool_not_answering_box(const QString &program, std::chrono::milliseconds time_limit)
{
    using std::chrono::minutes;
    // A limit of whole minutes is given in minutes, any other in seconds: 60000 ms reads "1
    // minute", 120000 ms "2 minutes", 90000 ms "90 seconds" and 1500 ms "1.5 seconds".
    const QString limit = time_limit % minutes(1) == time_limit.zero()
        ? QStringLiteral("%1 minute%2").arg(time_limit / minutes(1)).arg(time_limit == minutes(1) ? "" : "s")
        : QStringLiteral("%1 seconds").arg(static_cast<double>(time_limit.count()) / 1000.0);
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("ExifTool Did Not Answer"),
        QStringLiteral("ExifTool did not answer within %1:\n%2\n\n"
                       "It was found and started, but its first start can be slow, for instance while a virus "
                       "scanner checks its files. Each file you choose starts it again.")
            .arg(limit, QDir::toNativeSeparators(program)),
        QMessageBox::Ok);
    // The text holds the program's path, which Qt's automatic detection could otherwise take for
    // rich text if it looked like markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

std::unique_ptr<QMessageBox> probe_box(const ProbeResult &result)
{
    switch (result.kind) {
    case ProbeResult::Kind::Answered:
        return nullptr;
    case ProbeResult::Kind::TimedOut:
        return exiftool_not_answering_box(result.program, result.time_limit);
    case ProbeResult::Kind::Failed:
        break;
    }
    return exiftool_not_found_box();
}

} // namespace kestrova
