#include "exiftool/file_path.h"
#include "scoped_current_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova;

class TestOwnPipes : public QObject {
    Q_OBJECT

private slots:
    // Each name as ExifTool would open it, "%T" standing for a folder of links and files, and
    // "%P" for a pipe this program holds (its read end, /proc/PID/fd/N).
    void names_that_lead_to_exiftools_output_data() const
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("own_pipe");
        for (const char *name :
            { "/dev/stdout", "/dev/stderr", "/dev/fd/1", "/dev/fd/2", "/proc/self/fd/1", "/proc/thread-self/fd/2",
                "/proc/self/fd/../fd/2", "//dev/./stdout", "%T/out.jpg", "%T/err.jpg", "%T/fds/1", "%T/sub/../out.jpg",
                "out.jpg", "/proc/self/cwd/out.jpg", "/proc/self/root%T/out.jpg", "%P" })
            QTest::newRow(name) << QByteArray(name) << true;
        for (const char *name : { "/dev/stdin", "/dev/fd/0", "/proc/self/fd/7", "/dev/null", "/proc/self/cwd",
                 "%T/photo.jpg", "/proc/self/cwd/photo.jpg", "%T/to-photo.jpg", "%T/fifo.jpg", "%T/loop", "%T/missing",
                 "", "/", "/proc/self/.." })
            QTest::newRow(*name ? name : "(empty)") << QByteArray(name) << false;
    }
    void names_that_lead_to_exiftools_output() const
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, own_pipe);
        QTemporaryDir dir;
        const QByteArray top = QFile::encodeName(dir.path());
        QFile photo(dir.filePath("photo.jpg"));
        QVERIFY(photo.open(QIODevice::WriteOnly) && photo.write("x") == 1);
        photo.close();
        for (const auto &[link, target] : { std::pair { "out.jpg", "/dev/stdout" }, { "fds", "/dev/fd" },
                 { "err.jpg", "fds/2" }, { "to-photo.jpg", "photo.jpg" }, { "loop", "loop" } })
            QCOMPARE(::symlink(target, (top + '/' + link).constData()), 0);
        QCOMPARE(::mkdir((top + "/sub").constData(), 0700), 0);
        QCOMPARE(::mkfifo((top + "/fifo.jpg").constData(), 0600), 0);
        int ends[2] = { -1, -1 };
        QCOMPARE(::pipe(ends), 0);
        name.replace("%T", top);
        name.replace("%P",
            "/proc/" + QByteArray::number(QCoreApplication::applicationPid()) + "/fd/" + QByteArray::number(ends[0]));
        const ScopedCurrentDir current(dir.path());
        const bool said = leads_to_own_pipe(name);
        ::close(ends[0]);
        ::close(ends[1]);
        QCOMPARE(said, own_pipe);
    }

    // The current folder's name need not be UTF-8; a name that leads from it to ExifTool's output
    // is found all the same.
    void a_current_folder_whose_name_is_not_utf8() const
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path()) + "/caf\xe9";
        const QByteArray link = folder + "/out.jpg";
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        QCOMPARE(::symlink("/dev/stdout", link.constData()), 0);
        const QByteArray old = QFile::encodeName(QDir::currentPath());
        QCOMPARE(::chdir(folder.constData()), 0);
        const bool said = leads_to_own_pipe("out.jpg");
        QCOMPARE(::chdir(old.constData()), 0);
        // By its bytes: QTemporaryDir would look for the folder by a name that is text.
        QCOMPARE(::unlink(link.constData()), 0);
        QCOMPARE(::rmdir(folder.constData()), 0);
        QVERIFY(said);
    }
};

QTEST_GUILESS_MAIN(TestOwnPipes)
#include "test_own_pipes.moc"
