/*
 * Builds the message box that an ExifTool probe's result calls for, reads the file named on the
 * command line, and readies a top-level window before it is shown. probe_box picks one of the two
 * box builders, or gives null when ExifTool answered. Both window helpers call winId to force the
 * native window into being; on_first_expose depends on that, since its event filter sits on the
 * QWindow, which the widget may not have before.
 */
#include "app/startup.h"

#include "exiftool/exiftool_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QExposeEvent>
#include <QLayout>
#include <QMessageBox>
#include <QWindow>

namespace kestrova {
namespace {

// Runs its action at the window's first real expose and then deletes itself. As a child of the
// window it also goes when the window is destroyed unexposed.
class FirstExpose : public QObject {
public:
    FirstExpose(QWindow *window, std::function<void()> action)
        : QObject(window)
        , window_(window)
        , action_(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt also sends Expose when a window stops being exposed, hence the isExposed check. An
        // empty action_ means that it has run or that none was given.
        if (event->type() == QEvent::Expose && window_->isExposed() && action_) {
            window_->removeEventFilter(this);
            // The action is moved out before it is called, so that an event loop it runs cannot
            // start it a second time.
            std::exchange(action_, {})();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow *window_;
    std::function<void()> action_;
};

} // namespace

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
    // Whole minutes are told as minutes, all else as seconds: 60000 ms gives "1 minute", 120000 ms
    // "2 minutes", 90000 ms "90 seconds" and 1500 ms "1.5 seconds".
    const QString limit = time_limit % minutes(1) == time_limit.zero()
        ? QStringLiteral("%1 minute%2").arg(time_limit / minutes(1)).arg(time_limit == minutes(1) ? "" : "s")
        : QStringLiteral("%1 seconds").arg(static_cast<double>(time_limit.count()) / 1000.0);
    // Both texts go in with one arg call, so that a "%1" inside the program's path is not taken
    // for a placeholder.
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("ExifTool Did Not Answer"),
        QStringLiteral("ExifTool did not answer within %1:\n%2\n\n"
                       "It was found and started, but its first start can be slow, for instance while a virus "
                       "scanner checks its files. Each file you choose starts it again.")
            .arg(limit, QDir::toNativeSeparators(program)),
        QMessageBox::Ok);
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

std::optional<FilePath> command_line_file(int argc, char *argv[])
{
#if defined(Q_OS_WIN)
    (void)argc;
    (void)argv;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1 && !arguments[1].isEmpty())
        return arguments[1];
#else
    if (argc > 1 && argv[1][0] != '\0')
        return FilePath::from_bytes(argv[1]);
#endif
    return std::nullopt;
}

void prepare_to_show(QWidget &window)
{
    // Polishing comes first, since the style can change fonts and size hints that the layout then
    // works with.
    window.ensurePolished();
    if (window.layout() != nullptr)
        window.layout()->activate();
    (void)window.winId();
}

void on_first_expose(QWidget &window, std::function<void()> action)
{
    (void)window.winId();
    new FirstExpose(window.windowHandle(), std::move(action));
}

} // namespace kestrova
