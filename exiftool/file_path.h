#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kestrova {

// A path of the file system as the bytes to hand ExifTool: UTF-8 on Windows, the file name's
// own bytes elsewhere.
[[nodiscard]] QByteArray path_bytes(const QString &path);

// A file's path as it travels from where it was named (the command line, a drop, the file
// dialog) to ExifTool. On POSIX a name is bytes that need not be UTF-8: they are kept as they
// came, and text() reads them as UTF-8 with U+FFFD for what is not. On Windows a name is UTF-16
// text, kept as it is.
class FilePath {
public:
    FilePath() = default;
    // A path given as text, as the file dialog gives one. Not explicit: a path is commonly text.
    FilePath(const QString &text); // NOLINT(google-explicit-constructor)
    // A path given as the system's bytes, as argv holds one (UTF-8 on Windows).
    [[nodiscard]] static FilePath from_bytes(const QByteArray &bytes);

    // How it is shown.
    [[nodiscard]] const QString &text() const { return text_; }
    // How ExifTool is given it (path_bytes).
    [[nodiscard]] const QByteArray &bytes() const { return bytes_; }
    // Whether text() still names the same file; if not, only bytes() do.
    [[nodiscard]] bool is_text() const;
    [[nodiscard]] bool is_empty() const { return bytes_.isEmpty(); }
    // Whether it leads to a folder.
    [[nodiscard]] bool is_folder() const;
    // Made absolute from the current folder, with '/' between names, and no "." among them. A
    // ".." stays, and so does the rest as it is: a link before it may lead elsewhere.
    [[nodiscard]] FilePath absolute() const;

    // The folder it names its file in, as it names it: everything before the file's name, the
    // last separator kept ("/photos/", "C:\photos\", a bare drive's "C:"), or "." when there is
    // nothing before the name.
    [[nodiscard]] FilePath folder() const;
    // The file's own name: what follows the last separator ('/'; on Windows '\\' too, or the
    // ':' of a bare drive).
    [[nodiscard]] FilePath file_name() const;
    // The file `name` of the same folder, its path made from this one's folder as it is written.
    [[nodiscard]] FilePath sibling(const FilePath &name) const;

private:
    // Where file_name() begins in bytes().
    [[nodiscard]] qsizetype name_start() const;

    QByteArray bytes_;
    QString text_;
};

#if !defined(Q_OS_WIN)
// The current folder's path as the system's bytes (QDir::currentPath would turn those that are
// not UTF-8 into U+FFFD); empty when it cannot be read.
[[nodiscard]] QByteArray current_folder_bytes();
#endif

// What the file system says of paths, given as path_bytes gives them: what a path leads to, the
// names in a folder, and whether a name leads to one of the pipes to ExifTool. Like FilePath's own
// answers, one file per kind of system (file_path_posix.cpp, file_path_windows.cpp).

// What a name leads to.
enum class FileKind { File, Folder, Pipe, Other };

// The file a path leads to, links followed, and what tells it apart from every other: its
// device and inode on POSIX, its volume and file index on Windows.
struct FileIdentity {
    FileKind kind = FileKind::Other;
    QByteArray id;
    bool operator==(const FileIdentity &) const = default;
};

// What examine_path found: the file, or why the system could not tell (`problem`); neither when
// there is nothing there ("no such file", "not a directory" on the way).
struct Examined {
    std::optional<FileIdentity> file;
    QString problem;

    // The folder's identity when it is one.
    [[nodiscard]] std::optional<QByteArray> folder() const
    {
        return file && file->kind == FileKind::Folder ? std::optional(file->id) : std::nullopt;
    }
};
[[nodiscard]] Examined examine_path(const QByteArray &path);

// One name in a folder, with what the folder's listing tells of it without a further look: no
// kind for a link, or where the file system does not tell (examine_path follows it).
struct FolderEntry {
    QByteArray name;
    std::optional<FileKind> kind;
    bool hidden = false; // Windows' hidden attribute; on POSIX, where a name that begins with '.' is hidden, never
};

} // namespace kestrova

Q_DECLARE_TYPEINFO(kestrova::FolderEntry, Q_RELOCATABLE_TYPE);

namespace kestrova {

// The names in the folder `path`, but "." and "..", in the order the system gives them, which is
// the order ExifTool reads them in. On failure, why.
struct FolderEntries {
    QList<FolderEntry> entries;
    QString problem;
};
[[nodiscard]] FolderEntries read_folder(const QByteArray &path);

// The start of the path of each name in the folder `path`: `path` and a separator, unless it
// ends in one. On Windows that is the separator the path was typed with (its last '\\' or '/',
// and '/' when it has none), so that no path mixes the two, and nothing after a bare drive
// ("C:"), which stands for that drive's current folder.
[[nodiscard]] QByteArray folder_prefix(const QByteArray &path);

// Whether ExifTool, opening `path` (bytes, as path_bytes gives them) as a file, would reach one
// of the pipes between this program and it: its own standard output or error (/dev/stdout,
// /dev/fd/2, /proc/self/fd/1, a link to one), or a pipe this program holds (/proc/PID/fd/N).
// ExifTool 13 would wait on such a pipe until the time limit, reading its own reply. On Linux
// the name is followed link by link as ExifTool would follow it, /proc/self naming ExifTool;
// on Windows no file name leads to the pipes QProcess makes, and this is never so.
[[nodiscard]] bool leads_to_own_pipe(const QByteArray &path);

inline FilePath FilePath::folder() const
{
    const qsizetype start = name_start();
    return from_bytes(start == 0 ? QByteArray(".") : bytes_.left(start));
}

inline FilePath FilePath::file_name() const { return from_bytes(bytes_.mid(name_start())); }

inline FilePath FilePath::sibling(const FilePath &name) const
{
    return from_bytes(bytes_.left(name_start()) + name.bytes());
}

} // namespace kestrova
