#include "app/folder_listing.h"

#include "file_types.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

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
qsizetype name_start(const QString &path)
{
    qsizetype slash = path.lastIndexOf(u'/');
#ifdef Q_OS_WIN
    slash = std::max(slash, path.lastIndexOf(u'\\'));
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

} // namespace

struct FolderListing::Scan {
    FolderPlace place;
    std::optional<QString> previous;
    std::optional<QString> next;
};

FolderListing::FolderListing()
    : collator_(collation_locale())
{
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

bool FolderListing::before(const QString &a, const QString &b) const
{
    const int order = collator_.compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

std::optional<FolderListing::Scan> FolderListing::scan(const QString &file) const
{
    const qsizetype start = name_start(file);
    const QString name = file.mid(start);
    const QString folder = start == 0 ? QStringLiteral(".") : file.left(start);
    if (!QFileInfo(folder).isDir())
        return std::nullopt;

    const bool dot_name = name.startsWith(u'.');
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
    if (dot_name || QFileInfo(file).isHidden())
        filters |= QDir::Hidden;
    Scan scan;
    scan.place = { 1, 1 };
    for (QDirIterator entries(folder, filters); entries.hasNext();) {
        entries.next();
        const QString entry = entries.fileName();
        if ((!dot_name && entry.startsWith(u'.')) || entry == name || !of_a_listed_type(entry))
            continue;
        ++scan.place.count;
        if (before(entry, name)) {
            ++scan.place.position;
            if (!scan.previous || before(*scan.previous, entry))
                scan.previous = entry;
        } else if (!scan.next || before(entry, *scan.next)) {
            scan.next = entry;
        }
    }
    return scan;
}

std::optional<FolderPlace> FolderListing::place_of(const QString &file) const
{
    if (const std::optional<Scan> found = scan(file))
        return found->place;
    return std::nullopt;
}

std::optional<FolderNeighbour> FolderListing::neighbour(const QString &file, FolderStep step) const
{
    const std::optional<Scan> found = scan(file);
    if (!found)
        return std::nullopt;
    const bool next = step == FolderStep::Next;
    const std::optional<QString> &name = next ? found->next : found->previous;
    if (!name)
        return std::nullopt;
    FolderNeighbour neighbour { file.left(name_start(file)) + *name,
        { found->place.position + (next ? 1 : -1), found->place.count } };
    // The neighbour's own listing is this one unless `file` is in it only as the given file (of
    // a type not listed, or gone), or the rule for hidden files differs: then it is read again.
    const QString current = file.mid(name_start(file));
    if (!of_a_listed_type(current) || current.startsWith(u'.') != name->startsWith(u'.') || !QFileInfo::exists(file))
        neighbour.place = scan(neighbour.path)->place;
    return neighbour;
}

QString place_text(const FolderPlace &place)
{
    return QStringLiteral("%1 of %2 in this folder").arg(place.position).arg(place.count);
}

} // namespace kestrova
