// The window with the real ExifTool on awkward files and file names: every one ends in one of
// the three outcomes, the label shows the path literally, and the file is left as it was.
#include "app/exif_viewer_app.h"
#include "stand_in_exiftool_posix.h"
#include "tree_picture.h"
#include "window_parts.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <atomic>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova;
using namespace std::chrono_literals;

namespace {

struct FileState {
    QByteArray bytes;
    QDateTime modified;
    bool operator==(const FileState &) const = default;
};

FileState state_of(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return { file.readAll(), QFileInfo(path).lastModified() };
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray jpeg_bytes()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Writes `bytes` into the FIFO `path` once a reader has opened it; fed() says whether one did.
// ExifTool 12 opens no FIFO ("File not found"); ExifTool 13 opens one and would wait for a writer
// for ever.
class FifoWriter {
public:
    FifoWriter(const QString &path, const QByteArray &bytes)
        : thread_([this, name = QFile::encodeName(path), bytes](const std::stop_token &stop) {
            while (!stop.stop_requested()) {
                // Without a reader this fails at once (ENXIO) instead of waiting for one.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    fed_ = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
                    ::close(fd);
                    return;
                }
                std::this_thread::sleep_for(10ms);
            }
        })
    {
    }
    // Whether a reader took the bytes; the writer stops trying.
    [[nodiscard]] bool fed()
    {
        thread_.request_stop();
        thread_.join();
        return fed_;
    }

private:
    std::atomic<bool> fed_ { false };
    std::jthread thread_; // after fed_, which it sets
};

constexpr QFile::Permissions for_anyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// Copies the ExifTool `exiftool`, and the lib folder of modules that the Perl ExifTool keeps
// beside it, into `folder`, where anyone may read and run them. Returns the copy.
QString copy_for_anyone(const QString &exiftool, const QString &folder)
{
    QFile::setPermissions(folder, for_anyone);
    const QString copy = folder + "/exiftool";
    QFile::copy(exiftool, copy);
    QFile::setPermissions(copy, for_anyone);
    const QDir lib(QFileInfo(exiftool).dir().filePath("lib"));
    if (!lib.exists())
        return copy;
    QDirIterator entries(
        lib.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString from = entries.next();
        const QString to = folder + "/lib/" + lib.relativeFilePath(from);
        if (entries.fileInfo().isDir())
            QDir().mkpath(to);
        else
            QFile::copy(from, to);
        QFile::setPermissions(to, for_anyone);
    }
    QFile::setPermissions(folder + "/lib", for_anyone);
    return copy;
}

} // namespace

class TestRealFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QFile::setPermissions(
            dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    }

    void awkward_files_data() const
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // a line the tree must show
        const QString photo = "  System:FileName = %1";
        for (const QString &name :
            { QString("plain.jpg"), QString("line\nfeed.jpg"), QString("it's \"quoted\".jpg"), QString("-dash.jpg"),
                QString("<b>x&amp;.jpg"), QString("<img src=x>.jpg"), QString("Ünïcødé 東京 😀.jpg") })
            QTest::newRow(qPrintable("photo named " + QString(name).replace('\n', "\\n")))
                << name << "jpeg" << photo.arg(name);
        const QString longest = QString(251, 'n') + ".jpg"; // 255 bytes, the most a name may hold
        QTest::newRow("photo with the longest name")
            << longest << "jpeg" << photo.arg(longest.left(200) + " ... [truncated]");
        // ExifTool's own error for a file it could not read heads the outcome.
        QTest::newRow("empty file") << "empty.jpg"
                                    << "empty"
                                    << "Failed to extract metadata: File is empty";
        QTest::newRow("random bytes") << "random.dat"
                                      << "random"
                                      << "Failed to extract metadata: Unknown file type";
        QTest::newRow("corrupt TIFF") << "corrupt.tif"
                                      << "corrupt"
                                      << "Failed to extract metadata: File format error";
        QTest::newRow("truncated JPEG") << "truncated.jpg"
                                        << "truncated"
                                        << "  FileType = JPEG";
        // ExifTool would read the files in it, none of them the one named.
        QTest::newRow("directory of photos") << "photos"
                                             << "directory"
                                             << "Failed to extract metadata: it is a folder, not a file";
        QTest::newRow("empty directory") << "nothing"
                                         << "empty directory"
                                         << "Failed to extract metadata: it is a folder, not a file";
        // ExifTool 13 would wait on its own output until the time limit, with the window frozen.
        QTest::newRow("link to standard output")
            << "to stdout.jpg"
            << "stdout link"
            << "Failed to extract metadata: it leads to a pipe between this program and ExifTool, not to a file";
        QTest::newRow("FIFO") << "pipe.jpg"
                              << "fifo"
                              << "Failed to extract metadata: ExifTool gave no reply (File not found - %1)";
    }
    void awkward_files()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString path = dir_.filePath(name);
        if (kind == "jpeg") {
            write(path, jpeg_bytes());
        } else if (kind == "empty") {
            write(path, {});
        } else if (kind == "random") {
            QByteArray bytes(4096, '\0');
            QRandomGenerator random(7);
            for (char &byte : bytes)
                byte = static_cast<char>(random.bounded(256));
            write(path, bytes);
        } else if (kind == "corrupt") {
            write(path, QByteArray("II*\0\xff\xff\xff\x7f", 8)); // its first directory lies beyond its end
        } else if (kind == "truncated") {
            write(path, jpeg_bytes().left(300));
        } else if (kind == "directory") {
            QVERIFY(QDir(dir_.path()).mkdir(name));
            write(path + "/inside.jpg", jpeg_bytes());
        } else if (kind == "empty directory") {
            QVERIFY(QDir(dir_.path()).mkdir(name));
        } else if (kind == "stdout link") {
            QVERIFY(QFile::link("/dev/stdout", path));
        }
        std::optional<FifoWriter> writer;
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            writer.emplace(path, jpeg_bytes());
        }
        const bool regular = QFileInfo(path).isFile();
        const FileState before = regular ? state_of(path) : FileState {};

        ExifViewerApp window;
        window.set_file_chooser([&](auto...) { return path; });
        window.select_file();
        QCOMPARE(file_label(window)->text(), "Selected File: " + QString(path).replace(u'\n', QChar(0x240A)));
        QCOMPARE(file_label(window)->textFormat(), Qt::PlainText);
        const QStringList shown = picture(result_tree(window));
        // A FIFO that ExifTool read (13) shows what came through it; one it refused (12), its error.
        if (writer && writer->fed())
            expected = "  FileType = JPEG";
        QVERIFY2(shown.contains(expected.contains("%1") ? expected.arg(path) : expected), qPrintable(shown.join('\n')));
        if (regular)
            QCOMPARE(state_of(path), before);
    }

    // As root every file is readable; ExifTool then runs as nobody, through a wrapper on PATH,
    // from a copy that nobody can reach wherever the clone lies.
    void a_file_without_read_permission()
    {
        const QString path = dir_.filePath("secret.jpg");
        write(path, jpeg_bytes());
        QFile::setPermissions(path, QFile::WriteOwner);
        QTemporaryDir wrapper_dir;
        QTemporaryDir exiftool_copy;
        const QByteArray old_path = qgetenv("PATH");
        if (::geteuid() == 0) {
            const QString exiftool = copy_for_anyone(QStandardPaths::findExecutable("exiftool"), exiftool_copy.path());
            const QString wrapper = wrapper_dir.filePath("exiftool");
            write(wrapper,
                "#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups " + QFile::encodeName(exiftool)
                    + " \"$@\"\n");
            QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::ExeOwner);
            qputenv("PATH", QFile::encodeName(wrapper_dir.path()) + ":" + old_path);
        }
        ExifViewerApp window;
        window.set_file_chooser([&](auto...) { return path; });
        window.select_file();
        qputenv("PATH", old_path);
        // Nothing was read of it but what the file system says.
        const QStringList shown = picture(result_tree(window));
        QCOMPARE(shown.value(0), QString("Failed to extract metadata: Error opening file"));
        QCOMPARE(shown.value(1), QString("File"));
        QVERIFY2(shown.contains("  System:FileName = secret.jpg"), qPrintable(shown.join('\n')));
    }

    // A step to a file that becomes a folder of two photos before ExifTool reads it: the label
    // names the file, and the tree says what happened rather than showing a photo of the folder.
    // A stand-in first on PATH makes the folder and hands over to the real ExifTool.
    void a_file_that_becomes_a_folder()
    {
        QTemporaryDir folder;
        for (const char *name : { "a.jpg", "b.jpg" })
            write(folder.filePath(name), jpeg_bytes());
        const QString real = QStandardPaths::findExecutable("exiftool");
        QVERIFY(!real.isEmpty());
        const QByteArray photo = QFile::encodeName(folder.filePath("a.jpg"));
        const StandInExifTool exiftool("for last; do :; done\n"
                                       "case $last in *b.jpg) rm \"$last\"; mkdir \"$last\"\n"
                                       "    cp '"
            + photo + "' \"$last/x.jpg\"; cp '" + photo
            + "' \"$last/y.jpg\";; esac\n"
              "exec '"
            + QFile::encodeName(real) + "' \"$@\"");
        ExifViewerApp window;
        window.open_argument(folder.filePath("a.jpg"));
        QVERIFY(picture(result_tree(window)).contains("  System:FileName = a.jpg"));
        window.step_file(FolderStep::Next);
        QCOMPARE(file_label(window)->text(), "Selected File: " + folder.filePath("b.jpg"));
        QCOMPARE(picture(result_tree(window)),
            QStringList { "Failed to extract metadata: it changed while it was read: ExifTool read a folder" });
    }

    // ExifTool's error for a file it read in part comes first, whichever part of ExifTool gave
    // it, and what it read follows: the error hides nothing.
    void a_file_read_in_part_data() const
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("expected"); // a line read before the error
        QByteArray gif = QByteArray("GIF89a\x40\0\x40\0\xf7\0\0", 13); // 64 × 64, 256 colours
        for (int i = 0; i < 768; ++i)
            gif += static_cast<char>(i % 256);
        gif += QByteArray(",\0\0\0\0\x40\0\x40\0\0\x08\x01\0\0;", 16);
        QTest::newRow("a GIF cut after 696 bytes") << "cut.gif" << gif.left(696) << "File format error"
                                                   << "  GIFVersion = 89a";
        // {"Title": "Kestrel", "Count": 7, "Items": ["a", "b"]}, cut to 30 %.
        const QByteArray plist = QByteArray::fromHex(
            "62706c6973743030d301020304050855436f756e74554974656d73555469746c651007a2060751615162574b65737472656c080f15"
            "1b212326282a0000000000000101000000000000000900000000000000000000000000000032");
        QTest::newRow("a binary PLIST cut to 30 %")
            << "cut.plist" << plist.left(plist.size() * 3 / 10) << "Error reading binary PLIST file"
            << "  FileType = PLIST";
    }
    void a_file_read_in_part()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QFETCH(QString, expected);
        const QString path = dir_.filePath(name);
        write(path, bytes);
        ExifViewerApp window;
        window.set_file_chooser([&](auto...) { return path; });
        window.select_file();
        const QStringList shown = picture(result_tree(window));
        QCOMPARE(shown.value(0), "Failed to extract metadata: " + error);
        QVERIFY2(shown.contains(expected), qPrintable(shown.join('\n')));
        QVERIFY(result_tree(window)->isFirstColumnSpanned(0, QModelIndex()));
    }

    // A name of bytes that are not UTF-8 reaches ExifTool as it is, however it was named; the
    // label shows U+FFFD for them.
    void a_name_that_is_not_utf8_data() const
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("on the command line") << false;
        QTest::newRow("dropped") << true;
    }
    void a_name_that_is_not_utf8()
    {
        QFETCH(bool, dropped);
        const QByteArray path = QFile::encodeName(dir_.path()) + "/\xff\xfe.jpg";
        QFile file(QFile::decodeName(path));
        QVERIFY(!file.exists());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        const QByteArray jpeg = jpeg_bytes();
        QCOMPARE(::write(fd, jpeg.constData(), static_cast<size_t>(jpeg.size())), jpeg.size());
        ::close(fd);

        ExifViewerApp window;
        if (dropped) {
            QMimeData data;
            data.setUrls({ QUrl("file://" + QString::fromLatin1(path.toPercentEncoding("/"))) });
            QDragEnterEvent enter({ 10, 10 }, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &drop);
            QCoreApplication::processEvents();
        } else {
            window.open_argument(FilePath::from_bytes(path));
        }
        QCOMPARE(file_label(window)->text(), "Selected File: " + dir_.path() + "/\ufffd\ufffd.jpg");
        const QStringList shown = picture(result_tree(window));
        QVERIFY2(shown.contains("  FileType = JPEG"), qPrintable(shown.join('\n')));
        QVERIFY(::unlink(path.constData()) == 0);
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestRealFiles)
#include "test_real_files.moc"
