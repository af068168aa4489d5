#include "cli/dump.h"
#include "cli/platform.h"
#include "exiftool/exiftool_path.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    // Where ExifTool is, found before anything else runs, as in the viewer.
    const QString &exiftool = kestrova::EXIFTOOL_PATH();
    kestrova::prepare_process();
    kestrova::stop_exiftool_on_termination_signals();
    const QByteArrayList arguments = kestrova::program_arguments(argc, argv);
    // Qt sees none of the arguments: it would take out of argv those it knows as its own.
    int qt_argc = 1;
    QCoreApplication application(qt_argc, argv);
    // By descriptor (1 and 2 on every system), not by FILE *: stdio would keep the bytes, and
    // any write error with them, until the program ends.
    const std::unique_ptr<QIODevice> out = kestrova::open_standard_stream(1);
    const std::unique_ptr<QIODevice> err = kestrova::open_standard_stream(2);
    kestrova::DumpSetting setting;
    setting.exiftool = exiftool;
    setting.terminals = { kestrova::is_terminal(stdout), kestrova::is_terminal(stderr) };
    setting.processors = QThread::idealThreadCount();
    int status = kestrova::run_dump(arguments, *out, *err, setting);
    out->close();
    // Closing standard output reports what the system could not write in the end.
    if (std::fclose(stdout) != 0 && status != kestrova::dump_write_failed) {
        err->write(kestrova::write_error_line(QString::fromLocal8Bit(std::strerror(errno))));
        status = kestrova::dump_write_failed;
    }
    return status;
}
