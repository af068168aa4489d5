/*
 * Answers the program's questions to a POSIX system: its arguments, its standard streams, and how
 * it dies on a signal. prepare_process fills closed descriptors before open_standard_stream wraps
 * one. The status line's width is the one state shared with the signal handler: note_status_line
 * stores it, and the handler reads it to know how much to blank.
 */
#include "cli/platform.h"

#include "exiftool/process_group.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kestrova {
namespace {

// Of a type that a handler may read while the main code is writing it.
volatile std::sig_atomic_t status_line_width = 0;

// Only what a signal handler may call.
void blank_status_line()
{
    static constexpr char blanks[] = "                                ";
    std::size_t left = static_cast<std::size_t>(status_line_width);
    if (left == 0 || ::write(STDERR_FILENO, "\r", 1) != 1)
        return;
    while (left > 0) {
        // sizeof counts the closing null too, which must not reach the terminal.
        const std::size_t count = std::min(left, sizeof blanks - 1);
        if (::write(STDERR_FILENO, blanks, count) <= 0)
            return;
        left -= count;
    }
    (void)!::write(STDERR_FILENO, "\r", 1);
}

// The signal stays blocked while its handler runs, so the raised one strikes on return, by then
// with the default action, and the parent sees a death by that signal.
void kill_exiftool_and_die(int signal_number)
{
    kill_every_process_group();
    blank_status_line();
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

} // namespace

QByteArrayList program_arguments(int argc, char *argv[])
{
    QByteArrayList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    return arguments;
}

void prepare_process()
{
    ::signal(SIGPIPE, SIG_IGN);
    // open takes the lowest free number, which is then `fd` itself.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1)
            (void)::open("/dev/null", O_RDONLY);
    }
}

bool is_terminal(std::FILE *stream) { return ::isatty(::fileno(stream)) == 1; }

std::unique_ptr<QIODevice> open_standard_stream(int descriptor)
{
    // Opened by descriptor without AutoCloseHandle, the QFile leaves the descriptor open when it
    // closes, so main can still close stdout after it.
    auto file = std::make_unique<QFile>();
    (void)file->open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return file;
}

QString reader_gone_reason() { return qt_error_string(EPIPE); }

std::optional<WildcardMatches> wildcard_matches(const QByteArray &) { return std::nullopt; }

void note_status_line(qsizetype width) { status_line_width = static_cast<std::sig_atomic_t>(width); }

void stop_exiftool_on_termination_signals()
{
    for (const int signal_number : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction current { };
        if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action { };
        action.sa_handler = kill_exiftool_and_die;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
    }
}

} // namespace kestrova
