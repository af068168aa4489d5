#include "platform.h"

#include "process_group.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {
namespace {

void kill_exiftool_and_die(int signal_number)
{
    kill_every_process_group();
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

void prepare_standard_streams()
{
    // open takes the lowest free number, which is then `fd` itself.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1)
            (void)::open("/dev/null", O_RDONLY);
    }
}

bool is_terminal(std::FILE *stream) { return ::isatty(::fileno(stream)) == 1; }

bool is_directory(const QByteArray &path)
{
    struct stat status { };
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

void stop_exiftool_on_termination_signals()
{
    for (const int signal_number : { SIGINT, SIGTERM, SIGHUP }) {
        struct sigaction action { };
        action.sa_handler = kill_exiftool_and_die;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
    }
}

} // namespace kestrova
