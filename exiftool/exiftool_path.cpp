#include "exiftool/exiftool_path.h"

#include "exiftool/packaged_run.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace kestrova {
namespace {

QString system_name()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#else
    return QSysInfo::kernelType();
#endif
}

} // namespace

QString exiftool_path_for(
    QStringView system_name, const std::optional<QString> &resource_dir, bool relative_path_exists)
{
    const bool windows = system_name == u"Windows";
    const QString name = windows ? QStringLiteral("exiftool.exe") : QStringLiteral("exiftool");
    if (!windows)
        return name;
    const QString relative = QStringLiteral("bin\\windows\\") + name;
    if (resource_dir) {
        QString dir = *resource_dir;
        if (!dir.endsWith(u'\\') && !dir.endsWith(u'/'))
            dir += u'\\';
        return dir + relative;
    }
    return relative_path_exists ? relative : name;
}

QString get_exiftool_path()
{
    return exiftool_path_for(
        system_name(), packaged_resource_dir(), QFileInfo::exists(QStringLiteral("bin/windows/exiftool.exe")));
}

std::optional<QString> fresh_state_config()
{
    static const std::optional<QString> config = []() -> std::optional<QString> {
        const std::optional<QString> resources = packaged_resource_dir();
        const QFileInfo file(resources ? *resources + QStringLiteral("/exiftool_fresh_state.config")
                                       : QStringLiteral(KESTROVA_FRESH_STATE_CONFIG_IN_TREE));
        if (!file.isAbsolute() || !file.isReadable())
            return std::nullopt;
        return QDir::toNativeSeparators(file.absoluteFilePath());
    }();
    return config;
}

const QString &EXIFTOOL_PATH()
{
    static const QString path = get_exiftool_path();
    return path;
}

} // namespace kestrova
