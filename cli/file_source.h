#pragma once

#include "exiftool/file_path.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

// One file to print: its path as ExifTool is handed it and, for a folder that could not be
// read, why, which stands in for its files.
struct DumpItem {
    QByteArray path;
    std::optional<QString> failure;
    bool operator==(const DumpItem &) const = default;
};

// The file types ExifTool reads in a folder, as it lists them for "-listf": the upper-case
// extensions after the line "Supported file extensions:".
using FileTypes = QSet<QByteArray>;
[[nodiscard]] FileTypes file_types_of_listing(const QByteArray &listing);

// Whether ExifTool reads the file `name` when it reads a folder: by its extension, or by its
// whole name when it has none.
[[nodiscard]] bool reads_in_folders(const QByteArray &name, const FileTypes &types);

// The files to print, one at a time as they are needed, so that a folder of any size starts at
// once: each named file, the matches of each pattern (see wildcard_matches) as if named, or the
// failure that no file matches, and for each named folder the files ExifTool reads in it, in
// its order (that of the system's listing), each as the folder's path, a separator
// (folder_prefix) and its name; with `recursive` those of its subfolders too, in their place,
// but for subfolders whose names begin with '.', as ExifTool does. A folder reached again,
// through links or named again, is read once in the run. With `recursive`, an entry that the
// system cannot examine (other than for "no such file" or "not a directory") may be a folder,
// and fails as one that could not be read. A file that leads to ExifTool's own output fails
// (leads_to_own_pipe). Folders are read here, not by ExifTool, which on Windows names some
// files by their 8.3 short names.
class FileSource {
public:
    // `types` matters only for folders; with `types_problem`, every folder fails so.
    FileSource(QByteArrayList arguments, bool recursive, FileTypes types, QString types_problem = {});

    [[nodiscard]] std::optional<DumpItem> next();

    // How many items there are as far as the source knows so far: those given, the names of the
    // folders listed that are yet to be given and that ExifTool reads by their type, and one for
    // each argument not reached yet. It grows as folders are read.
    [[nodiscard]] std::size_t found() const;

private:
    struct Folder {
        QByteArray prefix; // its path and a separator
        QList<FolderEntry> entries;
        qsizetype next = 0;
    };
    [[nodiscard]] std::optional<DumpItem> next_item();
    // Starts reading a folder not read before: nothing, or the failure that stands in for its
    // files.
    [[nodiscard]] std::optional<DumpItem> enter(const QByteArray &path, const QByteArray &identity);

    QByteArrayList arguments_;
    qsizetype next_argument_ = 0;
    bool recursive_;
    FileTypes types_;
    QString types_problem_;
    std::vector<Folder> folders_; // the one being read last, its parents before it
    std::size_t given_ = 0; // items given by next()
    std::size_t listed_ = 0; // names of folders_ yet to be taken whose type ExifTool reads
    QSet<QByteArray> read_; // every folder entered in the run, by identity (examine_path)
};

} // namespace kestrova
