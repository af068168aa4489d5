#include "app/folder_listing.h"

#include "file_types.h"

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

// The user's language; in the C locale English, for Qt's collator then orders by code points
// alone, and a file manager shows names in natural order there too.
QLocale collation_locale()
{
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

// Whether `entry`, of the folder whose paths begin with `prefix`, is a file or a link to one.
bool is_file(const FolderEntry &entry, const QByteArray &prefix)
{
    if (entry.kind)
        return entry.kind == FileKind::File;
    const Examined target = examine_path(prefix + entry.name);
    return target.file && target.file->kind == FileKind::File;
}

// Calls `each` with the name of every file in `folder` (not a folder, a device or a pipe; a link
// to a file counts), those hidden (that begin with "." or, on Windows, have the hidden
// attribute) only with `hidden`; false when the folder cannot be read. By the names' bytes,
// which need not be UTF-8.
template <typename Each> bool for_each_file(const FilePath &folder, bool hidden, Each each)
{
    const FolderEntries listing = read_folder(folder.bytes());
    if (!listing.problem.isEmpty())
        return false;
    const QByteArray prefix = folder_prefix(folder.bytes());
    for (const FolderEntry &entry : listing.entries) {
        if (!hidden && (entry.hidden || entry.name.startsWith('.')))
            continue;
        if (is_file(entry, prefix))
            each(FilePath::from_bytes(entry.name));
    }
    return true;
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
    const FilePath name = file.file_name();
    const bool dot_name = name.bytes().startsWith('.');
    Scan scan;
    scan.place = { 1, 1 };
    const bool read
        = for_each_file(file.folder(), dot_name || QFileInfo(file.text()).isHidden(), [&](const FilePath &entry) {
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

std::variant<FolderNeighbour, NoNeighbour> FolderListing::neighbour(const FilePath &file, FolderStep step) const
{
    const std::optional<Scan> found = scan(file);
    if (!found)
        return NoNeighbour::FolderUnreadable;
    const bool next = step == FolderStep::Next;
    const std::optional<FilePath> &name = next ? found->next : found->previous;
    if (!name)
        return NoNeighbour::AtTheEnd;
    FolderNeighbour neighbour { file.sibling(*name), { found->place.position + (next ? 1 : -1), found->place.count } };
    // The neighbour's own listing is this one unless `file` is in it only as the given file (of
    // a type not listed, or gone), or the rule for hidden files differs: then it is read again.
    const FilePath current = file.file_name();
    if (!of_a_listed_type(current.text()) || current.bytes().startsWith('.') != name->bytes().startsWith('.')
        || !examine_path(file.bytes()).file) {
        const std::optional<Scan> own = scan(neighbour.path);
        if (!own)
            return NoNeighbour::FolderUnreadable;
        neighbour.place = own->place;
    }
    return neighbour;
}

QString place_text(const FolderPlace &place)
{
    return QStringLiteral("%1 of %2 in this folder").arg(place.position).arg(place.count);
}

QString step_text(const FilePath &file, const FolderPlace &place)
{
    return QStringLiteral("%1, %2 of %3").arg(file.file_name().text()).arg(place.position).arg(place.count);
}

QString no_neighbour_text(NoNeighbour why, FolderStep step)
{
    if (why == NoNeighbour::FolderUnreadable)
        return QStringLiteral("This folder can no longer be read");
    return step == FolderStep::Next ? QStringLiteral("Last file in this folder")
                                    : QStringLiteral("First file in this folder");
}

} // namespace kestrova
