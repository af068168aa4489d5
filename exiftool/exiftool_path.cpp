/*
 * Works out where this run's resources and ExifTool lie, starting from the running executable's
 * own path. The directory of that executable leads to a resource directory, which counts only if
 * it holds the package marker file. Both the ExifTool path and the fresh-state configuration build
 * on that result. Function-local statics compute the lasting answers at their first call and keep
 * them for the rest of the run.
 */
#include "exiftool/exiftool_path.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_MACOS)
#include <mach-o/dyld.h>
#endif

namespace kestrova {
namespace {

// The operating system's answer, since Qt's application-directory functions need an
// application object, and the ExifTool path is fixed before one exists.
QString executable_path()
{
#if defined(Q_OS_WIN)
    std::wstring buffer(32768, L'\0');
    // On failure the length is 0, so the path comes out empty and packaged_resource_dir reports no
    // package.
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length));
#elif defined(Q_OS_MACOS)
    char buffer[4096];
    uint32_t size = sizeof buffer;
    // Symbolic links are resolved, so the search starts beside the real binary rather than beside
    // a link to it.
    return _NSGetExecutablePath(buffer, &size) == 0 ? QFileInfo(QString::fromLocal8Bit(buffer)).canonicalFilePath()
                                                    : QString();
#else
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#endif
}

QString system_name()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#else
    return QSysInfo::kernelType();
#endif
}

} // namespace

std::optional<QString> resource_dir_beside(const QString &executable_dir)
{
    const QString dir = QDir::cleanPath(executable_dir + u'/' + QStringLiteral(KESTROVA_RESOURCE_DIR_FROM_BINARY));
    if (!QFileInfo(dir + u'/' + QLatin1String(package_marker)).isFile())
        return std::nullopt;
    return QDir::toNativeSeparators(dir);
}

std::optional<QString> packaged_resource_dir()
{
    static const std::optional<QString> dir = []() -> std::optional<QString> {
        const QString executable = executable_path();
        if (executable.isEmpty())
            return std::nullopt;
        return resource_dir_beside(QFileInfo(executable).absolutePath());
    }();
    return dir;
}

// On Windows, a resource directory "C:\App" gives "C:\App\bin\windows\exiftool.exe". Without one,
// the relative path is used if it exists, else the bare name, which resolve_program looks up on
// PATH. Elsewhere the other two arguments have no effect.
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
    // The relative path is checked against the current working directory at each call;
    // EXIFTOOL_PATH keeps the first answer.
    return exiftool_path_for(
        system_name(), packaged_resource_dir(), QFileInfo::exists(QStringLiteral("bin/windows/exiftool.exe")));
}

std::optional<QString> fresh_state_config()
{
    static const std::optional<QString> config = []() -> std::optional<QString> {
        const std::optional<QString> resources = packaged_resource_dir();
        const QFileInfo file(resources ? *resources + QStringLiteral("/exiftool_fresh_state.config")
                                       : QStringLiteral(KESTROVA_FRESH_STATE_CONFIG_IN_TREE));
        // A packaged run whose file cannot be read gets nothing; it does not fall back to the
        // source tree's copy.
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
