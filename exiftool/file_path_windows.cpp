/*
 * Wraps Windows file names and the system calls that inspect them, carrying names as UTF-8 bytes
 * and turning them into UTF-16 only where Qt or a wide function needs that. FilePath keeps both
 * forms of one name side by side. read_folder lists a folder cheaply, taking kinds from the
 * listing itself, while examine_path opens a single path, follows links and yields an identity by
 * which two names of one file can be matched. Failures come back as system text inside the
 * results.
 */
#include "exiftool/file_path.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <windows.h>

namespace kestrova {
namespace {

QString system_error(DWORD number) { return qt_error_string(static_cast<int>(number)); }

// What the listing tells of an entry: nothing of a link or a junction, which may lead anywhere.
std::optional<FileKind> kind_of(DWORD attributes)
{
    // This test comes first because a link to a folder can carry the directory attribute too and
    // would otherwise pass for a plain Folder.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return std::nullopt;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder : FileKind::File;
}

} // namespace

QByteArray path_bytes(const QString &path) { return path.toUtf8(); }

FilePath::FilePath(const QString &text)
    : bytes_(path_bytes(text))
    , text_(text)
{
}

FilePath FilePath::from_bytes(const QByteArray &bytes)
{
    FilePath path;
    path.bytes_ = bytes;
    path.text_ = QString::fromUtf8(bytes);
    return path;
}

bool FilePath::is_text() const { return true; }

bool FilePath::is_folder() const { return QFileInfo(text_).isDir(); }

FilePath FilePath::absolute() const
{
    const QString path = QDir::fromNativeSeparators(QDir::current().absoluteFilePath(text_));
    // cleanPath removes ".." by text alone, so "a/link/../b" would become "a/b" even where link
    // leads elsewhere; such a path is left as it is.
    return path.split(u'/').contains(u"..") ? path : QDir::cleanPath(path);
}

qsizetype FilePath::name_start() const
{
    // Either separator counts: "a/b\c.jpg" has them at 1 and 3, so the name starts at 4. With
    // none, -1 + 1 gives 0, the whole path.
    const qsizetype separator = std::max(bytes_.lastIndexOf('/'), bytes_.lastIndexOf('\\'));
    if (separator < 0 && bytes_.size() >= 2 && bytes_[1] == ':')
        return 2; // "C:photo.jpg", in that drive's current folder
    return separator + 1;
}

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
        // These errors mean that nothing is there, which is told by an empty result with no
        // problem text; other errors carry their message.
        const bool nothing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
            || error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY;
        return { std::nullopt, nothing ? QString() : system_error(error) };
    }
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = ::GetFileInformationByHandle(file, &information) != 0;
    // Read before CloseHandle, which may overwrite the last error.
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (!known)
        return { std::nullopt, system_error(error) };
    // Widened before the shift, since a DWORD has only 32 bits. High 1 and low 5 give 4294967301,
    // and on volume 7 the identity reads "7:4294967301".
    const quint64 index = (quint64(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    const FileKind kind
        = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder : FileKind::File;
    return { FileIdentity { kind,
                 QByteArray::number(static_cast<qulonglong>(information.dwVolumeSerialNumber)) + ':'
                     + QByteArray::number(static_cast<qulonglong>(index)) },
        {} };
}

FolderEntries read_folder(const QByteArray &path)
{
    // The system's wide functions give every name whole, where ExifTool falls back to 8.3
    // short names for those with characters beyond the BMP.
    FolderEntries found;
    const QString pattern = QString::fromUtf8(folder_prefix(path)) + u'*';
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileExW(
        reinterpret_cast<const wchar_t *>(pattern.utf16()), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        found.problem = system_error(::GetLastError());
        return found;
    }
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        if (name != u"." && name != u"..")
            found.entries.append({ name.toUtf8(), kind_of(entry.dwFileAttributes),
                (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0 });
    } while (::FindNextFileW(search, &entry));
    // FindNextFileW returns zero both at the end and on failure, and only the error tells them
    // apart; entries found before a failure are kept.
    if (::GetLastError() != ERROR_NO_MORE_FILES)
        found.problem = system_error(::GetLastError());
    ::FindClose(search);
    return found;
}

QByteArray folder_prefix(const QByteArray &path)
{
    // "C:" stays bare, because "C:/" would mean the drive's root instead of its current folder.
    if (path.endsWith('/') || path.endsWith('\\') || (path.size() == 2 && path[1] == ':'))
        return path;
    const qsizetype backslash = path.lastIndexOf('\\');
    return path + (backslash > path.lastIndexOf('/') ? '\\' : '/');
}

// No file name leads to the pipes that QProcess makes.
bool leads_to_own_pipe(const QByteArray &) { return false; }

} // namespace kestrova
