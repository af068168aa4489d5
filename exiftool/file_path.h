#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova {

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

private:
    QByteArray bytes_;
    QString text_;
};

#if !defined(Q_OS_WIN)
// The current folder's path as the system's bytes (QDir::currentPath would turn those that are
// not UTF-8 into U+FFFD); empty when it cannot be read.
[[nodiscard]] QByteArray current_folder_bytes();
#endif

} // namespace kestrova
