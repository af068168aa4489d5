#include "app/window_extraction.h"

#include "app/notification_label.h"
#include "app/window_input.h"
#include "exiftool/exiftool_client.h"
#include "exiftool/exiftool_path.h"
#include "exiftool/extraction.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace kestrova {
namespace {

// Marks a window for which ExifTool works: a child of it, so that it goes with the window.
class ReadingMark : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
};

// A busy cursor while ExifTool works, restored however the work ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

ExifToolOptions window_options(const FilePath &file)
{
    ExifToolOptions options;
    // A name that is not text reaches ExifTool through the argument file, which takes bytes.
    options.arguments_through_stdin = options.arguments_through_stdin || !file.is_text();
    return options;
}

// A single-shot timer that calls `action` `at` (or at once, if that has passed).
void call_at(QTimer &timer, std::chrono::steady_clock::time_point at, const std::function<void()> &action)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - std::chrono::steady_clock::now());
    timer.setSingleShot(true);
    timer.callOnTimeout(action);
    timer.start(std::max(left, std::chrono::milliseconds(0)));
}

} // namespace

QString stopped_by_user_description() { return QStringLiteral("stopped before ExifTool answered"); }

WindowExtraction::WindowExtraction(FilePath file, ReplyForm form)
    : file_(std::move(file))
    , form_(form)
    , started_(std::chrono::steady_clock::now())
{
    // Such a name fails in `wait` without ExifTool (guarded_extraction): ExifTool would read its
    // own reply.
    if (leads_to_own_pipe(file_.bytes()))
        return;
    try {
        client_ = std::make_unique<ExifToolClient>(EXIFTOOL_PATH(), window_options(file_));
        client_->start(extraction_arguments(file_.bytes(), form_));
    } catch (const std::exception &) {
        start_failure_ = std::current_exception();
        client_.reset();
    }
}

bool WindowExtraction::starts_before_event_loop(const FilePath &file)
{
    return !window_options(file).arguments_through_stdin;
}

WindowExtraction::WindowExtraction(WindowExtraction &&) noexcept = default;
WindowExtraction &WindowExtraction::operator=(WindowExtraction &&) noexcept = default;
WindowExtraction::~WindowExtraction() = default;

std::optional<ExtractionOutcome> WindowExtraction::wait(
    QWidget &window, const QWidget &beside, const ExtractionTimes &times, const std::function<void()> &show_file)
{
    const QPointer<QWidget> window_alive(&window);
    bool file_shown = false;
    const auto show_file_once = [&] {
        if (!std::exchange(file_shown, true))
            show_file();
    };
    bool stopped = false;
    std::optional<ExtractionOutcome> outcome = guarded_extraction(
        file_.bytes(),
        [&]() -> std::optional<ExifToolReply> {
            if (start_failure_)
                std::rethrow_exception(start_failure_);
            // Before the client, which may still call on them as it stops ExifTool.
            QEventLoop loop;
            bool answered = false;
            const QPointer<ReadingMark> mark = new ReadingMark(&window);
            const BusyCursor busy;
            QPointer<NotificationLabel> note;
            const InputBlock no_input([&] {
                if (note.isNull())
                    return; // until the note says so, Escape is dropped as every key is
                stopped = true;
                loop.quit();
            });
            QTimer hold_view;
            call_at(hold_view, started_ + times.hold_view, show_file_once);
            QTimer stop_note;
            call_at(stop_note, started_ + times.stop_note, [&] {
                show_file_once(); // the note takes the place of what the file's view removes
                note = note_beside(QStringLiteral("Reading with ExifTool\u2026 Esc to stop"), beside, &window);
                note->setObjectName(QStringLiteral("reading_note"));
            });
            const std::unique_ptr<ExifToolClient> client = std::move(client_);
            client->when_finished([&] {
                answered = true;
                loop.quit();
            });
            QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
            loop.exec();
            if (!window_alive.isNull()) {
                delete note.data();
                delete mark.data();
            }
            if (!answered || window_alive.isNull())
                return std::nullopt; // the client, going, stops ExifTool
            return client->finish();
        },
        form_);
    if (window_alive.isNull())
        return std::nullopt;
    if (stopped)
        outcome = failed_outcome(stopped_by_user_description());
    if (outcome)
        show_file_once();
    return outcome;
}

bool is_reading(const QWidget &window)
{
    return window.findChild<ReadingMark *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace kestrova

#include "window_extraction.moc"
