/*
 * Finds resource files; an absolute path comes back unchanged, as QDir::filePath leaves it so.
 */
#include "app/resource_path.h"

#include "exiftool/exiftool_path.h"

#include <QDir>

namespace kestrova {

QString resource_path(const QString &relative_path)
{
    const QString base = packaged_resource_dir().value_or(QDir::currentPath());
    return QDir(base).filePath(relative_path);
}

} // namespace kestrova
