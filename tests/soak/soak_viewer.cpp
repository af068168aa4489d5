// Many extractions in a row through the window, with the real ExifTool, over a mix of
// awkward samples: prints resident memory, open descriptors and zombie children, and fails
// when descriptors or children pile up (or memory grows past --max-growth-kb, when given).
#include "app/exif_viewer_app.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <unistd.h>

using namespace kestrova;

namespace {

// Takes the number from a line such as "VmRSS:   5120 kB": dropping the six characters of the
// label and trimming leaves "5120 kB", whose first word is 5120. Gives -1 when there is no such
// line.
long resident_kb()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

int open_descriptors()
{
    // The System filter is what lists entries that lead to pipes, sockets and devices.
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// Children of this process that ended but were never reaped.
int zombie_children()
{
    int zombies = 0;
    const QByteArray self = QByteArray::number(::getpid());
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + pid + "/stat");
        // Folders of /proc that are not processes have no stat file, and a process may vanish
        // after the listing; both are passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name stands in parentheses and may itself hold blanks or parentheses, so the
        // fields are split after the last one. "12 (a b) Z 7 ..." gives "Z", the state, and then
        // "7", the parent's id.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self && fields[0] == "Z")
            ++zombies;
    }
    return zombies;
}

// Returns eight paths in a fixed order. The folder itself is one of them, and missing.jpg is never
// created, so that a path leading nowhere is tried too.
QStringList make_samples(const QString &dir)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(dir + "/photo.jpg", "JPEG");
    image.save(dir + "/image.png", "PNG");
    QFile jpeg(dir + "/photo.jpg");
    jpeg.open(QIODevice::ReadOnly);
    const QByteArray bytes = jpeg.readAll();
    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(dir + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    };
    // Starts as a proper JPEG and breaks off after a third of its bytes.
    write("truncated.jpg", bytes.left(bytes.size() / 3));
    write("empty.dat", {});
    write("random.bin", QByteArray(8192, '\x5a'));
    write("line\nfeed <b>x.jpg", bytes);
    // The folder must exist before the file inside it can be written.
    QDir(dir).mkdir("folder");
    write("folder/inside.jpg", bytes);
    return { dir + "/photo.jpg", dir + "/image.png", dir + "/truncated.jpg", dir + "/empty.dat", dir + "/random.bin",
        dir + "/line\nfeed <b>x.jpg", dir + "/folder", dir + "/missing.jpg" };
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int iterations = arguments.size() > 1 ? arguments[1].toInt() : 1000;
    // A negative limit, as by default, turns the memory check off.
    const long max_growth_kb = arguments.size() > 2 ? arguments[2].toLong() : -1;

    QTemporaryDir dir;
    const QStringList samples = make_samples(dir.path());
    ExifViewerApp window;
    window.show();
    int next = 0;
    // Stands in for the file dialog and hands out the samples in turn; with eight of them, the
    // ninth call starts again at photo.jpg.
    window.set_file_chooser([&](auto...) { return samples[next++ % samples.size()]; });

    const auto step = [&] {
        window.select_file();
        window.copy_output_to_clipboard();
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < static_cast<int>(samples.size()); ++i)
        step(); // one round first, so that what is allocated once is in the baseline
    const long rss_first = resident_kb();
    const int fds_first = open_descriptors();
    for (int i = 0; i < iterations; ++i) {
        step();
        if ((i + 1) % 100 == 0)
            std::printf("after %5d: resident %ld kB, descriptors %d\n", i + 1, resident_kb(), open_descriptors());
    }
    const long rss_last = resident_kb();
    const int fds_last = open_descriptors();
    const int zombies = zombie_children();
    std::printf("extractions %d: resident %ld kB -> %ld kB (%+ld kB), descriptors %d -> %d, zombie children %d\n",
        iterations, rss_first, rss_last, rss_last - rss_first, fds_first, fds_last, zombies);
    const bool memory_ok = max_growth_kb < 0 || rss_last - rss_first <= max_growth_kb;
    // Fewer descriptors than at the baseline are fine, one more is a failure. The exit status is 0
    // only when all three checks hold.
    return fds_last <= fds_first && zombies == 0 && memory_ok ? 0 : 1;
}
