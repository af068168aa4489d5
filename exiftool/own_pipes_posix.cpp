#include "exiftool/own_pipes.h"

#include "exiftool/file_path.h"

#include <QByteArrayList>
#include <QRegularExpression>
#include <QSet>

#include <climits>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova {
namespace {

// As many links as the system follows in one name.
constexpr int link_limit = 40;

// The pipes this program holds open: among them its ends of ExifTool's standard output and error.
QSet<QByteArray> pipes_held()
{
    QSet<QByteArray> pipes;
    for (const FolderEntry &descriptor : read_folder("/proc/self/fd").entries) {
        // A descriptor's link leads to what it holds open, as fstat would see it.
        const Examined open = examine_path("/proc/self/fd/" + descriptor.name);
        if (open.file && open.file->kind == FileKind::Pipe)
            pipes.insert(open.file->id);
    }
    return pipes;
}

// A name under /proc/self as ExifTool reaches it: its own standard output or error.
bool is_own_output(const QByteArray &under_self)
{
    static const QRegularExpression output(QStringLiteral("^(task/[0-9]+/)?fd/[12]$"));
    return output.match(QString::fromLatin1(under_self)).hasMatch();
}

// The descriptors of a process: links that name what is open, not paths ("pipe:[1234]").
bool is_descriptor_folder(const QByteArray &folder)
{
    static const QRegularExpression descriptors(QStringLiteral("^/proc/[0-9]+(/task/[0-9]+)?/fd$"));
    return descriptors.match(QString::fromLatin1(folder)).hasMatch();
}

// Puts the parts of `path` before those left to look up.
void look_up_first(std::deque<QByteArray> &rest, const QByteArray &path)
{
    const QByteArrayList parts = path.split('/');
    rest.insert(rest.begin(), parts.begin(), parts.end());
}

} // namespace

bool leads_to_own_pipe(const QByteArray &path)
{
    // Most names end in no link, and then in nothing but what they name here too.
    struct stat status { };
    if (path.isEmpty() || (::lstat(path.constData(), &status) == 0 && !S_ISLNK(status.st_mode)))
        return false;
    std::deque<QByteArray> rest;
    look_up_first(rest, path);
    // ExifTool runs in this program's current folder, and under its root.
    QByteArray done = path.startsWith('/') ? QByteArray() : current_folder_bytes();
    int links = 0;
    while (!rest.empty()) {
        const QByteArray part = rest.front();
        rest.pop_front();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            done.truncate(std::max(done.lastIndexOf('/'), qsizetype(0)));
            continue;
        }
        const QByteArray next = done + '/' + part;
        if (next == "/proc/self" || next == "/proc/thread-self") {
            // ExifTool's own: what follows is looked up by name, not here.
            QByteArrayList under_self;
            for (const QByteArray &left : rest) {
                if (left == "..") {
                    if (under_self.isEmpty())
                        return false; // /proc itself, ExifTool's no more
                    under_self.removeLast();
                } else if (!left.isEmpty() && left != ".") {
                    under_self << left;
                }
            }
            const QByteArray name = under_self.join('/');
            rest.clear();
            done.clear();
            if (name == "cwd" || name.startsWith("cwd/")) {
                look_up_first(rest, current_folder_bytes() + name.mid(3));
                continue;
            }
            if (name == "root" || name.startsWith("root/")) {
                look_up_first(rest, name.mid(4));
                continue;
            }
            return is_own_output(next == "/proc/thread-self" ? "task/0/" + name : name);
        }
        if (::lstat(next.constData(), &status) != 0)
            return false; // ExifTool says why it cannot read it
        if (!S_ISLNK(status.st_mode) || is_descriptor_folder(done)) {
            done = next;
            continue;
        }
        if (++links > link_limit)
            return false;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(next.constData(), target.data(), static_cast<size_t>(target.size()));
        if (size <= 0)
            return false;
        target.truncate(size);
        look_up_first(rest, target);
        if (target.startsWith('/'))
            done.clear();
    }
    const Examined end = examine_path(done.isEmpty() ? QByteArray("/") : done);
    return end.file && end.file->kind == FileKind::Pipe && pipes_held().contains(end.file->id);
}

} // namespace kestrova
