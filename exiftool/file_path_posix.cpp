#include "exiftool/file_path.h"

#include <QByteArrayList>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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

// As many links as the system follows in one name.
constexpr int link_limit = 40;

// The pipes this program holds open: among them its ends of ExifTool's standard output and error.
QSet<QByteArray> pipes_held()
{
    QSet<QByteArray> pipes;
    for (const FolderEntry &descriptor : read_folder("/proc/self/fd").entries) {
        // A descriptor's link leads to what it holds open, as fstat would see it.
        const Examined open = examine_path("/proc/self/fd/" + descriptor.name);
        if (open.file && open.file->kind == FileKind::Pipe)
            pipes.insert(open.file->id);
    }
    return pipes;
}

// A name under /proc/self as ExifTool reaches it: its own standard output or error.
bool is_own_output(const QByteArray &under_self)
{
    static const QRegularExpression output(QStringLiteral("^(task/[0-9]+/)?fd/[12]$"));
    return output.match(QString::fromLatin1(under_self)).hasMatch();
}

// The descriptors of a process: links that name what is open, not paths ("pipe:[1234]").
bool is_descriptor_folder(const QByteArray &folder)
{
    static const QRegularExpression descriptors(QStringLiteral("^/proc/[0-9]+(/task/[0-9]+)?/fd$"));
    return descriptors.match(QString::fromLatin1(folder)).hasMatch();
}

// Puts the parts of `path` before those left to look up.
void look_up_first(std::deque<QByteArray> &rest, const QByteArray &path)
{
    const QByteArrayList parts = path.split('/');
    rest.insert(rest.begin(), parts.begin(), parts.end());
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

bool leads_to_own_pipe(const QByteArray &path)
{
    // Most names end in no link, and then in nothing but what they name here too.
    struct stat status { };
    if (path.isEmpty() || (::lstat(path.constData(), &status) == 0 && !S_ISLNK(status.st_mode)))
        return false;
    std::deque<QByteArray> rest;
    look_up_first(rest, path);
    // ExifTool runs in this program's current folder, and under its root.
    QByteArray done = path.startsWith('/') ? QByteArray() : current_folder_bytes();
    int links = 0;
    while (!rest.empty()) {
        const QByteArray part = rest.front();
        rest.pop_front();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            done.truncate(std::max(done.lastIndexOf('/'), qsizetype(0)));
            continue;
        }
        const QByteArray next = done + '/' + part;
        if (next == "/proc/self" || next == "/proc/thread-self") {
            // ExifTool's own: what follows is looked up by name, not here.
            QByteArrayList under_self;
            for (const QByteArray &left : rest) {
                if (left == "..") {
                    if (under_self.isEmpty())
                        return false; // /proc itself, ExifTool's no more
                    under_self.removeLast();
                } else if (!left.isEmpty() && left != ".") {
                    under_self << left;
                }
            }
            const QByteArray name = under_self.join('/');
            rest.clear();
            done.clear();
            if (name == "cwd" || name.startsWith("cwd/")) {
                look_up_first(rest, current_folder_bytes() + name.mid(3));
                continue;
            }
            if (name == "root" || name.startsWith("root/")) {
                look_up_first(rest, name.mid(4));
                continue;
            }
            return is_own_output(next == "/proc/thread-self" ? "task/0/" + name : name);
        }
        if (::lstat(next.constData(), &status) != 0)
            return false; // ExifTool says why it cannot read it
        if (!S_ISLNK(status.st_mode) || is_descriptor_folder(done)) {
            done = next;
            continue;
        }
        if (++links > link_limit)
            return false;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(next.constData(), target.data(), static_cast<size_t>(target.size()));
        if (size <= 0)
            return false;
        target.truncate(size);
        look_up_first(rest, target);
        if (target.startsWith('/'))
            done.clear();
    }
    const Examined end = examine_path(done.isEmpty() ? QByteArray("/") : done);
    return end.file && end.file->kind == FileKind::Pipe && pipes_held().contains(end.file->id);
}

} // namespace kestrova
