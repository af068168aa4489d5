// A path taken apart into its folder and its file's name, as a step to the next file does, byte
// for byte.
#include "exiftool/file_path.h"

#include <QTest>

using namespace kestrova;

class TestFilePath : public QObject {
    Q_OBJECT

private slots:
    void folder_and_file_name_data() const
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("file_name");
        const auto row = [](const char *name, const char *path, const char *folder, const char *file_name) {
            QTest::newRow(name) << QByteArray(path) << QByteArray(folder) << QByteArray(file_name);
        };
        row("absolute", "/photos/a.jpg", "/photos/", "a.jpg");
        row("at the root", "/a.jpg", "/", "a.jpg");
        row("relative", "photos/a.jpg", "photos/", "a.jpg");
        // With no separator the folder is given as "." and not as an empty text, so joining folder
        // and name does not give this path back as it does in the rows above.
        row("a bare name", "a.jpg", ".", "a.jpg");
        row("a doubled separator", "/photos//a.jpg", "/photos//", "a.jpg");
#if defined(Q_OS_WIN)
        row("backslashes", "C:\\photos\\a.jpg", "C:\\photos\\", "a.jpg");
        // The cut falls after whichever separator comes last: here the backslash behind 2024, not
        // the slash before it.
        row("the last of both separators", "C:\\photos/2024\\a.jpg", "C:\\photos/2024\\", "a.jpg");
        row("a drive's root", "C:\\a.jpg", "C:\\", "a.jpg");
        row("a bare drive", "C:a.jpg", "C:", "a.jpg");
        row("UTF-8", "C:\\Fotos \xC3\xBC\\\xE6\x9D\xB1.jpg", "C:\\Fotos \xC3\xBC\\", "\xE6\x9D\xB1.jpg");
#else
        // Bytes that are not valid UTF-8 must come back unchanged. Off Windows a backslash or a
        // colon does not divide a path, so the next two rows keep them in the file's name.
        row("not UTF-8", "/f\xE9te/\xFF.jpg", "/f\xE9te/", "\xFF.jpg");
        row("a backslash in a name", "/photos\\a.jpg", "/", "photos\\a.jpg");
        row("a colon in a name", "C:a.jpg", ".", "C:a.jpg");
#endif
    }
    void folder_and_file_name() const
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, file_name);
        const FilePath file = FilePath::from_bytes(path);
        QCOMPARE(file.folder().bytes(), folder);
        QCOMPARE(file.file_name().bytes(), file_name);
        // The sibling keeps all that stands before the name: "/photos//a.jpg" less 5 bytes gives
        // "/photos//b.png", and "a.jpg" gives plain "b.png", without the "." that folder()
        // reports.
        QCOMPARE(file.sibling(FilePath::from_bytes("b.png")).bytes(), path.chopped(file_name.size()) + "b.png");
    }
};

QTEST_GUILESS_MAIN(TestFilePath)
#include "test_file_path.moc"
