#include "platform.h"

#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

namespace kestrova {

QByteArrayList program_arguments(int, char *[])
{
    QByteArrayList arguments;
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.append(QString::fromWCharArray(wide[i]).toUtf8());
    ::LocalFree(wide);
    return arguments;
}

void prepare_standard_streams() { _setmode(_fileno(stdout), _O_BINARY); }

bool is_terminal(std::FILE *stream) { return _isatty(_fileno(stream)) != 0; }

bool is_directory(const QByteArray &path) { return QFileInfo(QString::fromUtf8(path)).isDir(); }

void stop_exiftool_on_termination_signals() { }

} // namespace kestrova
