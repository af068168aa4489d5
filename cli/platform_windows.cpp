#include "platform.h"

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

void prepare_process() { _setmode(_fileno(stdout), _O_BINARY); }

bool is_terminal(std::FILE *stream) { return _isatty(_fileno(stream)) != 0; }

Examined examine_path(const QByteArray &path)
{
    // Opened for nothing but its attributes; the flag lets a directory be opened, and links
    // and junctions are followed.
    const QString name = QString::fromUtf8(path);
    const HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t *>(name.utf16()), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
        nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const bool nothing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
            || error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY;
        return { std::nullopt, nothing ? QString() : qt_error_string(static_cast<int>(error)) };
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = ::GetFileInformationByHandle(file, &information) != 0;
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (!known)
        return { std::nullopt, qt_error_string(static_cast<int>(error)) };
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {};
    const quint64 index = (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return { QByteArray::number(static_cast<qulonglong>(information.dwVolumeSerialNumber)) + ':'
            + QByteArray::number(static_cast<qulonglong>(index)),
        {} };
}

DirectoryNames read_directory(const QByteArray &path)
{
    // The system's wide functions give every name whole, where ExifTool falls back to 8.3
    // short names for those with characters beyond the BMP.
    DirectoryNames found;
    QString pattern = QString::fromUtf8(path);
    if (!pattern.endsWith(u'/') && !pattern.endsWith(u'\\'))
        pattern += u'\\';
    pattern += u'*';
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileExW(
        reinterpret_cast<const wchar_t *>(pattern.utf16()), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        found.problem = qt_error_string(static_cast<int>(::GetLastError()));
        return found;
    }
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        if (name != u"." && name != u"..")
            found.names.append(name.toUtf8());
    } while (::FindNextFileW(search, &entry));
    if (::GetLastError() != ERROR_NO_MORE_FILES)
        found.problem = qt_error_string(static_cast<int>(::GetLastError()));
    ::FindClose(search);
    return found;
}

void stop_exiftool_on_termination_signals() { }

} // namespace kestrova
