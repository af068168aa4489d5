#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace kestrova {

class ExifToolSession;

// The files ExifTool reads for a folder, in its order, and what went wrong on the way.
struct FolderListing {
    QByteArrayList paths;
    QString problem;
};

// Asks ExifTool, through `session`, for the files it would read in the folder `path` (with
// `recursive`, in its subfolders too), as it names them (the folder as given, '/', the name).
// It only looks at the file system (-fast4), and answers in CSV, which keeps names byte for
// byte where JSON would spoil those that are not UTF-8.
[[nodiscard]] FolderListing list_folder(ExifToolSession &session, const QByteArray &path, bool recursive);

// The values of ExifTool's CSV reply with the one column SourceFile.
[[nodiscard]] QByteArrayList csv_source_files(const QByteArray &csv);

} // namespace kestrova
