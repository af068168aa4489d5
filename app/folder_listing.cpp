#include "app/folder_listing.h"

#include "file_types.h"

#include <QFileInfo>

#include <algorithm>

#if defined(Q_OS_WIN)
#include <QDirIterator>
#else
#include <QFile>
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace kestrova {
namespace {

// Whether `name` ends in one of listed_extensions, in any letter case.
bool of_a_listed_type(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView extension = QStringView(name).mid(dot + 1);
    return std::any_of(listed_extensions.begin(), listed_extensions.end(),
        [&](const char16_t *listed) { return extension.compare(QStringView(listed), Qt::CaseInsensitive) == 0; });
}

// Where the folder part of `path` ends: after its last separator, or 0 for a bare name.
qsizetype name_start(const QByteArray &path)
{
    qsizetype slash = path.lastIndexOf('/');
#ifdef Q_OS_WIN
    slash = std::max(slash, path.lastIndexOf('\\'));
#endif
    return slash + 1;
}

// The user's language; in the C locale English, for Qt's collator then orders by code points
// alone, and a file manager shows names in natural order there too.
QLocale collation_locale()
{
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

// Calls `each` with the name of every file in `folder` (not a folder, a device or a pipe; a link
// to a file counts), those that begin with "." only with `hidden`; false when the folder cannot
// be read. On POSIX by the names' bytes, which need not be UTF-8.
template <typename Each> bool for_each_file(const QByteArray &folder, bool hidden, Each each)
{
#if defined(Q_OS_WIN)
    const QString path = QString::fromUtf8(folder);
    if (!QFileInfo(path).isDir())
        return false;
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
    if (hidden)
        filters |= QDir::Hidden;
    for (QDirIterator entries(path, filters); entries.hasNext();) {
        entries.next();
        each(FilePath(entries.fileName()));
    }
    return true;
#else
    DIR *entries = ::opendir(folder.constData());
    if (entries == nullptr)
        return false;
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || (!hidden && name.startsWith('.')))
            continue;
        struct stat status { };
        if (entry->d_type == DT_REG
            || (entry->d_type != DT_DIR && ::stat((prefix + name).constData(), &status) == 0
                && S_ISREG(status.st_mode)))
            each(FilePath::from_bytes(name));
    }
    ::closedir(entries);
    return true;
#endif
}

// Whether `file` is there (a link to it counts).
bool exists(const FilePath &file)
{
#if defined(Q_OS_WIN)
    return QFileInfo::exists(file.text());
#else
    struct stat status { };
    return ::stat(file.bytes().constData(), &status) == 0;
#endif
}

} // namespace

struct FolderListing::Scan {
    FolderPlace place;
    std::optional<FilePath> previous;
    std::optional<FilePath> next;
};

FolderListing::FolderListing()
    : collator_(collation_locale())
{
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

bool FolderListing::before(const FilePath &a, const FilePath &b) const
{
    const int order = collator_.compare(a.text(), b.text());
    if (order != 0)
        return order < 0;
    // Names that are not UTF-8 may read the same as text.
    return a.text() != b.text() ? a.text() < b.text() : a.bytes() < b.bytes();
}

std::optional<FolderListing::Scan> FolderListing::scan(const FilePath &file) const
{
    const qsizetype start = name_start(file.bytes());
    const FilePath name = FilePath::from_bytes(file.bytes().mid(start));
    const QByteArray folder = start == 0 ? QByteArray(".") : file.bytes().left(start);

    const bool dot_name = name.bytes().startsWith('.');
    Scan scan;
    scan.place = { 1, 1 };
    const bool read = for_each_file(folder, dot_name || QFileInfo(file.text()).isHidden(), [&](const FilePath &entry) {
        if ((!dot_name && entry.bytes().startsWith('.')) || entry.bytes() == name.bytes()
            || !of_a_listed_type(entry.text()))
            return;
        ++scan.place.count;
        if (before(entry, name)) {
            ++scan.place.position;
            if (!scan.previous || before(*scan.previous, entry))
                scan.previous = entry;
        } else if (!scan.next || before(entry, *scan.next)) {
            scan.next = entry;
        }
    });
    if (!read)
        return std::nullopt;
    return scan;
}

std::optional<FolderPlace> FolderListing::place_of(const FilePath &file) const
{
    if (const std::optional<Scan> found = scan(file))
        return found->place;
    return std::nullopt;
}

std::optional<FolderNeighbour> FolderListing::neighbour(const FilePath &file, FolderStep step) const
{
    const std::optional<Scan> found = scan(file);
    if (!found)
        return std::nullopt;
    const bool next = step == FolderStep::Next;
    const std::optional<FilePath> &name = next ? found->next : found->previous;
    if (!name)
        return std::nullopt;
    const qsizetype start = name_start(file.bytes());
    FolderNeighbour neighbour { FilePath::from_bytes(file.bytes().left(start) + name->bytes()),
        { found->place.position + (next ? 1 : -1), found->place.count } };
    // The neighbour's own listing is this one unless `file` is in it only as the given file (of
    // a type not listed, or gone), or the rule for hidden files differs: then it is read again.
    const FilePath current = FilePath::from_bytes(file.bytes().mid(start));
    if (!of_a_listed_type(current.text()) || current.bytes().startsWith('.') != name->bytes().startsWith('.')
        || !exists(file))
        neighbour.place = scan(neighbour.path)->place;
    return neighbour;
}

QString place_text(const FolderPlace &place)
{
    return QStringLiteral("%1 of %2 in this folder").arg(place.position).arg(place.count);
}

} // namespace kestrova
