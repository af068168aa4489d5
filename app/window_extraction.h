#pragma once

#include "exiftool/file_path.h"
#include "metadata/detailed_reply.h"
#include "metadata/outcome.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QWidget;

namespace kestrova {

class ExifToolClient;

// How the window reads a file: ExifTool works while the window's event loop runs on, the window
// taking no input and refusing every command meanwhile; what it shows changes only once ExifTool
// has answered or has taken long enough to say so, and a long wait can be stopped with Escape.

// When the window shows what goes on, counted from ExifTool's start.
struct ExtractionTimes {
    // Until then the window shows what it showed, so that a quick answer replaces it at once,
    // without an empty tree in between; then it shows the new file's name over an emptied tree.
    std::chrono::milliseconds hold_view { 200 };
    // Then a note says that Escape stops ExifTool, and from then on it does.
    std::chrono::milliseconds stop_note { 1000 };
};

// What the error row says of an extraction stopped with Escape.
[[nodiscard]] QString stopped_by_user_description();

// One extraction of a file for the window, begun as it is made: ExifTool starts at once, so that
// it can work while the window is still being made (see main), and is waited for with `wait`.
// ExifTool is stopped, its whole process group, if the extraction goes before it has answered.
class WindowExtraction {
public:
    // Starts ExifTool on `file`, asking for the reply's `form`; not for a name that leads to
    // ExifTool's own output, which fails without it. A failure to start is the outcome that `wait`
    // gives.
    explicit WindowExtraction(FilePath file, ReplyForm form = ReplyForm::Plain);
    WindowExtraction(WindowExtraction &&) noexcept;
    WindowExtraction &operator=(WindowExtraction &&) noexcept;
    ~WindowExtraction();

    [[nodiscard]] const FilePath &file() const { return file_; }

    // Whether ExifTool can be started for `file` before the thread has an event loop (before the
    // application object): when its arguments go on ExifTool's command line. The argument file
    // that carries them otherwise (always on Windows) is written with the event loop's help.
    [[nodiscard]] static bool starts_before_event_loop(const FilePath &file);

    // Waits for ExifTool's answer while the event loop runs on, so that `window` goes on painting
    // and answering its desktop and screen readers, with the busy cursor and no user input
    // (InputBlock); is_reading(window) holds meanwhile. `show_file` is called once: `times.hold_view`
    // after the start or, when ExifTool answers first, just before the outcome is returned, so
    // that the caller shows the outcome with it in one paint. `times.stop_note` after the start a
    // note beside `beside` says that Escape stops ExifTool; Escape then does, and the outcome is
    // the error "stopped before ExifTool answered". Gives nothing, without calling `show_file`
    // any more, when `window` is destroyed meanwhile or the application quits. Once only.
    [[nodiscard]] std::optional<ExtractionOutcome> wait(
        QWidget &window, const QWidget &beside, const ExtractionTimes &times, const std::function<void()> &show_file);

private:
    FilePath file_;
    ReplyForm form_;
    std::chrono::steady_clock::time_point started_;
    std::unique_ptr<ExifToolClient> client_;
    std::exception_ptr start_failure_;
};

// Whether ExifTool works on a file for `window`: while WindowExtraction::wait runs for it.
[[nodiscard]] bool is_reading(const QWidget &window);

// The one guard of the window's commands: `command`, refused while ExifTool works for `window`.
// Every command is wired through it (the buttons, which a screen reader presses without input
// events, the actions and their keys, the tree's menu, drops and the mouse's side buttons), since
// a command run meanwhile would run inside the extraction's event loop: a box opened there takes
// no input, and a second file would start a second extraction.
template <typename... Arguments>
[[nodiscard]] std::function<void(Arguments...)> unless_reading(
    const QWidget &window, std::type_identity_t<std::function<void(Arguments...)>> command)
{
    return [&window, command = std::move(command)](Arguments... arguments) {
        if (!is_reading(window))
            command(std::forward<Arguments>(arguments)...);
    };
}

} // namespace kestrova
