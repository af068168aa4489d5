// The yardsticks of kestrova-dump on one file: a program that does nothing but run
// `exiftool -G0:1 -api largefilesupport=1 -j FILE` first thing in main and wait for it. Built
// twice: bare_exiftool_run links Qt's core library, as kestrova-dump does, so that it costs
// what loading Qt costs before any program linked with it can start ExifTool;
// bare_exiftool_run_without_qt links nothing but the C++ runtime.
//   bare_exiftool_run FILE
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#if KESTROVA_WITH_QT
#include <QString>
#endif

extern char **environ;

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
#if KESTROVA_WITH_QT
    // One call into Qt, so that the linker keeps it among the libraries loaded at start.
    if (QString::fromUtf8(argv[1]).isNull())
        return 2;
#endif
    char *arguments[] = { const_cast<char *>("exiftool"), const_cast<char *>("-G0:1"), const_cast<char *>("-api"),
        const_cast<char *>("largefilesupport=1"), const_cast<char *>("-j"), argv[1], nullptr };
    pid_t exiftool = 0;
    if (::posix_spawnp(&exiftool, "exiftool", nullptr, nullptr, arguments, environ) != 0)
        return 2;
    int status = 0;
    ::waitpid(exiftool, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
