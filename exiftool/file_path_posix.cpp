#include "exiftool/file_path.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

namespace kestrova {
namespace {

QString system_error(int number) { return QString::fromLocal8Bit(std::strerror(number)); }

FileKind kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::File;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    return FileKind::Other;
}

// What the listing tells of an entry: nothing of a link, which may lead anywhere, nor where the
// file system does not say (DT_UNKNOWN).
std::optional<FileKind> kind_of(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return FileKind::File;
    case DT_DIR:
        return FileKind::Folder;
    case DT_FIFO:
        return FileKind::Pipe;
    case DT_LNK:
    case DT_UNKNOWN:
        return std::nullopt;
    default:
        return FileKind::Other;
    }
}

} // namespace

QByteArray path_bytes(const QString &path) { return QFile::encodeName(path); }

FilePath::FilePath(const QString &text)
    : bytes_(path_bytes(text))
    , text_(text)
{
}

FilePath FilePath::from_bytes(const QByteArray &bytes)
{
    FilePath path;
    path.bytes_ = bytes;
    path.text_ = QFile::decodeName(bytes);
    return path;
}

bool FilePath::is_text() const { return QFile::encodeName(text_) == bytes_; }

bool FilePath::is_folder() const
{
    struct stat status { };
    return !bytes_.contains('\0') && ::stat(bytes_.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// On bytes, as QDir would do it on text: the current folder's name and the path's need not be
// UTF-8.
FilePath FilePath::absolute() const
{
    QByteArray path = bytes_;
    if (!path.startsWith('/')) {
        if (const QByteArray current = current_folder_bytes(); !current.isEmpty())
            path = current + '/' + path;
    }
    const QList<QByteArray> names = path.split('/');
    if (names.contains("..") || !path.startsWith('/'))
        return from_bytes(path);
    QByteArray clean;
    for (const QByteArray &name : names)
        if (!name.isEmpty() && name != ".")
            clean += '/' + name;
    return from_bytes(clean.isEmpty() ? QByteArray("/") : clean);
}

qsizetype FilePath::name_start() const { return bytes_.lastIndexOf('/') + 1; }

QByteArray current_folder_bytes()
{
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).native();
    return error ? QByteArray() : QByteArray::fromStdString(current);
}

Examined examine_path(const QByteArray &path)
{
    struct stat status { };
    if (::stat(path.constData(), &status) != 0)
        return { std::nullopt, errno == ENOENT || errno == ENOTDIR ? QString() : system_error(errno) };
    return { FileIdentity { kind_of(status.st_mode),
                 QByteArray::number(static_cast<qulonglong>(status.st_dev)) + ':'
                     + QByteArray::number(static_cast<qulonglong>(status.st_ino)) },
        {} };
}

FolderEntries read_folder(const QByteArray &path)
{
    FolderEntries found;
    DIR *directory = ::opendir(path.constData());
    if (directory == nullptr) {
        found.problem = system_error(errno);
        return found;
    }
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(directory);
        if (entry == nullptr) {
            if (errno != 0)
                found.problem = system_error(errno);
            break;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            found.entries.append({ name, kind_of(entry->d_type) });
    }
    ::closedir(directory);
    return found;
}

QByteArray folder_prefix(const QByteArray &path) { return path.endsWith('/') ? path : path + '/'; }

} // namespace kestrova
