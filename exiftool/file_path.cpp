/*
 * Keeps a path as bytes and as text side by side and answers from the one that names the file
 * exactly: the text on Windows, the bytes elsewhere, where decoding may lose some. Making a path
 * absolute asks the system for the current folder and nothing more.
 */
#include "exiftool/file_path.h"

#include "exiftool/extraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if !defined(Q_OS_WIN)
#include <filesystem>
#include <sys/stat.h>
#endif

namespace kestrova {

FilePath::FilePath(const QString &text)
    : bytes_(path_bytes(text))
    , text_(text)
{
}

FilePath FilePath::from_bytes(const QByteArray &bytes)
{
    FilePath path;
    path.bytes_ = bytes;
#if defined(Q_OS_WIN)
    path.text_ = QString::fromUtf8(bytes);
#else
    path.text_ = QFile::decodeName(bytes);
#endif
    return path;
}

#if defined(Q_OS_WIN)

bool FilePath::is_text() const { return true; }

bool FilePath::is_folder() const { return QFileInfo(text_).isDir(); }

FilePath FilePath::absolute() const
{
    const QString path = QDir::fromNativeSeparators(QDir::current().absoluteFilePath(text_));
    return path.split(u'/').contains(u"..") ? path : QDir::cleanPath(path);
}

#else

// A byte that is not UTF-8 becomes U+FFFD in the text, which encodes to other bytes, so the
// comparison fails.
bool FilePath::is_text() const { return QFile::encodeName(text_) == bytes_; }

bool FilePath::is_folder() const
{
    struct stat status { };
    // stat stops at the first NUL and would look at another, shorter path.
    return !bytes_.contains('\0') && ::stat(bytes_.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QByteArray current_folder_bytes()
{
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).native();
    return error ? QByteArray() : QByteArray::fromStdString(current);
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
    // In /home/u, "./a//b" becomes "/home/u/a/b": empty names and "." drop out. The path "/"
    // leaves no names at all, hence the fallback below.
    for (const QByteArray &name : names)
        if (!name.isEmpty() && name != ".")
            clean += '/' + name;
    return from_bytes(clean.isEmpty() ? QByteArray("/") : clean);
}

#endif

} // namespace kestrova
