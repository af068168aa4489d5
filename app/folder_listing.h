#pragma once

#include "exiftool/file_path.h"

#include <QCollator>
#include <QString>

#include <optional>
#include <variant>

namespace kestrova {

enum class FolderStep { Previous, Next };

// Where a file stands among its folder's files: `position` of `count`, from 1.
struct FolderPlace {
    qsizetype position = 0;
    qsizetype count = 0;
    bool operator==(const FolderPlace &) const = default;
};

// The file before or after another one, with its own place.
struct FolderNeighbour {
    FilePath path;
    FolderPlace place;
};

// Why a step reaches no file: the file it starts from is the first or the last, or the folder
// cannot be read (it was removed, renamed or made unreadable since the file was shown).
enum class NoNeighbour { AtTheEnd, FolderUnreadable };

// A file's folder as a file manager lists it by name, for stepping from one file to the next:
// the files whose extension (in any letter case) is one of the image and video types that
// Kestrova is offered for, and the given file itself whatever it is, even gone; names that
// begin with "." only when the given file's does. The order is natural and ignores letter case
// (IMG_2 before img_10), names equal so told apart by their code points. The folder is read
// again at every call, so that files added, removed or renamed meanwhile are seen; the scan
// sorts nothing, so a call takes one pass over the folder. Names are kept as the system's bytes
// (FilePath), so that a step reaches a file whose name is not UTF-8 too.
class FolderListing {
public:
    FolderListing();

    // Where `file` stands, or nothing when its folder cannot be read.
    [[nodiscard]] std::optional<FolderPlace> place_of(const FilePath &file) const;
    // The file after or before `file`, its path made from `file`'s folder as `file` names it; or
    // why there is none: at either end (there is no wrapping round), or when the folder cannot be
    // read, also when it goes between the two readings that some steps take.
    [[nodiscard]] std::variant<FolderNeighbour, NoNeighbour> neighbour(const FilePath &file, FolderStep step) const;

private:
    struct Scan;
    [[nodiscard]] std::optional<Scan> scan(const FilePath &file) const;
    [[nodiscard]] bool before(const FilePath &a, const FilePath &b) const;

    QCollator collator_; // made once: making one is far dearer than a comparison
};

// "12 of 240 in this folder".
[[nodiscard]] QString place_text(const FolderPlace &place);
// What a step to `file` at `place` tells a screen reader: "IMG_0002.jpg, 12 of 240".
[[nodiscard]] QString step_text(const FilePath &file, const FolderPlace &place);
// What a step that reached no file says: "Last file in this folder" (or "First ..."), or "This
// folder can no longer be read".
[[nodiscard]] QString no_neighbour_text(NoNeighbour why, FolderStep step);

} // namespace kestrova
