#include "cli/file_source.h"

#include "cli/platform.h"
#include "exiftool/extraction.h"

#include <algorithm>

namespace kestrova {
namespace {

// A file for ExifTool to read, but one that leads to its own output, which fails at once.
DumpItem file_item(const QByteArray &path)
{
    return { path, leads_to_own_pipe(path) ? std::optional(own_pipe_description()) : std::nullopt };
}

} // namespace

FileTypes file_types_of_listing(const QByteArray &listing)
{
    FileTypes types;
    const qsizetype heading_end = listing.indexOf('\n');
    if (heading_end < 0)
        return types;
    for (const QByteArray &word : listing.mid(heading_end + 1).simplified().split(' '))
        if (!word.isEmpty())
            types.insert(word);
    return types;
}

bool reads_in_folders(const QByteArray &name, const FileTypes &types)
{
    // ExifTool's rule: the text after the last '.', or the whole name when there is none (a
    // file called "jpg" is read), upper-cased; TIF stands for TIFF among the types anyway.
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray type = dot >= 0 && dot + 1 < name.size() ? name.mid(dot + 1) : name;
    return types.contains(type.toUpper());
}

FileSource::FileSource(QByteArrayList arguments, bool recursive, FileTypes types, QString types_problem)
    : arguments_(std::move(arguments))
    , recursive_(recursive)
    , types_(std::move(types))
    , types_problem_(std::move(types_problem))
{
}

std::optional<DumpItem> FileSource::next()
{
    std::optional<DumpItem> item = next_item();
    if (item)
        ++given_;
    return item;
}

std::size_t FileSource::found() const
{
    return given_ + listed_ + static_cast<std::size_t>(arguments_.size() - next_argument_);
}

std::optional<DumpItem> FileSource::next_item()
{
    for (;;) {
        if (folders_.empty()) {
            if (next_argument_ == arguments_.size())
                return std::nullopt;
            const QByteArray argument = arguments_[next_argument_++];
            if (std::optional<WildcardMatches> matches = wildcard_matches(argument)) {
                if (matches->paths.isEmpty())
                    return DumpItem { argument, matches->problem };
                // Each match takes the pattern's place, as if it had been named.
                for (qsizetype i = 0; i < matches->paths.size(); ++i)
                    arguments_.insert(next_argument_ + i, matches->paths[i]);
                continue;
            }
            // One that cannot be examined goes to ExifTool, which says why it cannot read it.
            const std::optional<QByteArray> identity = examine_path(argument).folder();
            if (!identity)
                return file_item(argument);
            if (std::optional<DumpItem> failure = enter(argument, *identity))
                return failure;
            continue;
        }
        Folder &folder = folders_.back();
        if (folder.next == folder.entries.size()) {
            folders_.pop_back();
            continue;
        }
        const QByteArray name = folder.entries[folder.next++].name; // a copy: entering a folder moves `folder`
        const bool readable_type = reads_in_folders(name, types_);
        listed_ -= readable_type ? 1 : 0;
        const QByteArray path = folder.prefix + name;
        const Examined examined = examine_path(path);
        if (recursive_ && !name.startsWith('.') && !examined.problem.isEmpty())
            return DumpItem { path, QStringLiteral("could not read the folder: ") + examined.problem };
        if (const std::optional<QByteArray> identity = examined.folder()) {
            if (!recursive_ || name.startsWith('.'))
                continue;
            if (std::optional<DumpItem> failure = enter(path, *identity))
                return failure;
        } else if (readable_type) {
            return file_item(path);
        }
    }
}

std::optional<DumpItem> FileSource::enter(const QByteArray &path, const QByteArray &identity)
{
    if (read_.contains(identity))
        return std::nullopt;
    read_.insert(identity);
    if (!types_problem_.isEmpty())
        return DumpItem { path, types_problem_ };
    FolderEntries listing = read_folder(path);
    if (!listing.problem.isEmpty())
        return DumpItem { path, QStringLiteral("could not read the folder: ") + listing.problem };
    listed_ += static_cast<std::size_t>(std::count_if(listing.entries.begin(), listing.entries.end(),
        [this](const FolderEntry &entry) { return reads_in_folders(entry.name, types_); }));
    folders_.push_back({ folder_prefix(path), std::move(listing.entries) });
    return std::nullopt;
}

} // namespace kestrova
