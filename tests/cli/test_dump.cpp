#include "clipboard_text.h"
#include "command_line.h"
#include "dump.h"
#include "dump_stand_ins.h"
#include "extraction.h"
#include "folder_listing.h"
#include "stand_in_exiftool.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace kestrova;

namespace {

struct Dump {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Dump dump(const QByteArrayList &arguments, DumpOutput::Terminals terminals = {})
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int status = run_dump(arguments, out, err, terminals);
    return { status, out.data(), err.data() };
}

// A device every write to which fails, as a full disk does.
class FullDevice : public QIODevice {
public:
    FullDevice()
    {
        open(QIODevice::WriteOnly);
        setErrorString("No space left on device");
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

void write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Puts the access time ahead, so that reading the file leaves it and every ExifTool run shows
// the same FileAccessDate.
void settle_access_time(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileAccessTime);
}

void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    QVERIFY2(process.waitForFinished(60000) && process.exitCode() == 0, qPrintable(program));
}

} // namespace

class TestDump : public QObject {
    Q_OBJECT

private slots:
    void command_line_data() const
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<CommandLine>("expected");
        const auto dump = [](QByteArrayList files, bool quiet = false, bool recursive = false, int jobs = 1) {
            CommandLine line;
            line.files = std::move(files);
            line.quiet = quiet;
            line.recursive = recursive;
            line.jobs = jobs;
            return line;
        };
        const auto usage = [](const QString &problem) {
            CommandLine line;
            line.action = CommandLine::Action::UsageError;
            line.problem = problem;
            return line;
        };
        CommandLine help;
        help.action = CommandLine::Action::Help;
        CommandLine version;
        version.action = CommandLine::Action::Version;
        QTest::newRow("files") << QByteArrayList { "a.jpg", "b.jpg" } << dump({ "a.jpg", "b.jpg" });
        QTest::newRow("options anywhere")
            << QByteArrayList { "a.jpg", "-q", "b", "--recursive" } << dump({ "a.jpg", "b" }, true, true);
        QTest::newRow("short options together") << QByteArrayList { "-rq", "a" } << dump({ "a" }, true, true);
        QTest::newRow("--jobs N") << QByteArrayList { "--jobs", "3", "a" } << dump({ "a" }, false, false, 3);
        QTest::newRow("--jobs=N") << QByteArrayList { "--jobs=64", "a" } << dump({ "a" }, false, false, 64);
        QTest::newRow("-- ends the options")
            << QByteArrayList { "--", "-qmljsdebugger=x.jpg", "--help" } << dump({ "-qmljsdebugger=x.jpg", "--help" });
        QTest::newRow("a lone dash is a file") << QByteArrayList { "-" } << dump({ "-" });
        QTest::newRow("bytes as they are") << QByteArrayList { "\xff.jpg" } << dump({ "\xff.jpg" });
        QTest::newRow("an option Qt knows, after a file")
            << QByteArrayList { "a.jpg", "-qmljsdebugger=x" } << usage("unknown option '-qmljsdebugger=x'");
        QTest::newRow("--jobs 0") << QByteArrayList { "--jobs", "0", "a" }
                                  << usage("--jobs takes a number from 1 to 64, not '0'");
        QTest::newRow("--jobs 65") << QByteArrayList { "--jobs=65", "a" }
                                   << usage("--jobs takes a number from 1 to 64, not '65'");
        QTest::newRow("--jobs x") << QByteArrayList { "--jobs", "+2", "a" }
                                  << usage("--jobs takes a number from 1 to 64, not '+2'");
        QTest::newRow("--jobs last") << QByteArrayList { "a", "--jobs" } << usage("option '--jobs' needs a number");
        QTest::newRow("unknown short option") << QByteArrayList { "-qx", "a" } << usage("unknown option '-qx'");
        QTest::newRow("no file") << QByteArrayList { "-q" } << usage("");
        QTest::newRow("help wins over what follows") << QByteArrayList { "a", "--help", "--bogus" } << help;
        QTest::newRow("version") << QByteArrayList { "--version" } << version;
    }
    void command_line() const
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(CommandLine, expected);
        const CommandLine line = parse_command_line(arguments);
        QCOMPARE(line.problem, expected.problem);
        QCOMPARE(line, expected);
    }

    void csv_listing_data() const
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArrayList>("paths");
        QTest::newRow("no file") << QByteArray("SourceFile\n") << QByteArrayList {};
        QTest::newRow("plain") << QByteArray("SourceFile\n./a.jpg\nd/b c.jpg\n")
                               << QByteArrayList { "./a.jpg", "d/b c.jpg" };
        QTest::newRow("quoted") << QByteArray("SourceFile\n\"./q\"\"u,o.jpg\"\n\"./a\nb.jpg\"\n\" lead.jpg\"\n")
                                << QByteArrayList { "./q\"u,o.jpg", "./a\nb.jpg", " lead.jpg" };
        QTest::newRow("CR LF") << QByteArray("SourceFile\r\nC:/p/a.jpg\r\n\"C:/p/b,c.jpg\"\r\n")
                               << QByteArrayList { "C:/p/a.jpg", "C:/p/b,c.jpg" };
        QTest::newRow("bytes that are not UTF-8")
            << QByteArray("SourceFile\n./\xff.jpg\n") << QByteArrayList { "./\xff.jpg" };
    }
    void csv_listing() const
    {
        QFETCH(QByteArray, csv);
        QFETCH(QByteArrayList, paths);
        QCOMPARE(csv_source_files(csv), paths);
    }

    void terminal_safe_data() const
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("escape sequences, bell, CR, BS") << "a\x1b]0;owned\x07\x1b[2J\rb\bc"
                                                        << "a?]0;owned??[2J?b?c";
        QTest::newRow("line feed and tab stay") << "a\tb\nc"
                                                << "a\tb\nc";
        QTest::newRow("DEL and C1") << QString("x\x7f") + QChar(0x85) + QChar(0x9b) + QChar(0x9f) << "x????";
        QTest::newRow("other text stays") << "Zoë 東京 😀 \u00a0"
                                          << "Zoë 東京 😀 \u00a0";
    }
    void terminal_safe() const
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(kestrova::terminal_safe(text), shown);
    }

    void headers_between_files_unless_quiet() const
    {
        const StandInExifTool exiftool(stay_open_body(reply_with_path()));
        const QByteArray a = "--- General ---\nSourceFile: a.jpg\n";
        const QByteArray b = "--- General ---\nSourceFile: b.jpg\n";
        QCOMPARE(dump({ "a.jpg" }).out, a);
        QCOMPARE(dump({ "a.jpg", "b.jpg" }).out, "==> a.jpg <==\n" + a + "\n==> b.jpg <==\n" + b);
        QCOMPARE(dump({ "-q", "a.jpg", "b.jpg" }).out, a + b);
        // All files through one ExifTool.
        QCOMPARE(exiftool.received_arguments(), (QStringList { "-stay_open", "True", "-@", "-" }));
    }

    void jobs_side_by_side_keep_the_order_of_the_files() const
    {
        // The first files take longest, so that later ones are answered first.
        const StandInExifTool exiftool(stay_open_body(slow_first_files()));
        QByteArrayList files { "--jobs", "3", "-q" };
        QByteArray expected;
        for (int i = 1; i <= 9; ++i) {
            files << QByteArray::number(i) + ".jpg";
            expected += "--- General ---\nSourceFile: " + QByteArray::number(i) + ".jpg\n";
        }
        const Dump result = dump(files);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, expected);
        const QList<QByteArray> pids = exiftool.file("pids").trimmed().split('\n');
        QCOMPARE(QSet<QByteArray>(pids.begin(), pids.end()).size(), 3);
    }

    void exit_status_and_exiftools_error_data() const
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("all read") << QByteArrayList { "a.jpg", "b.jpg" } << 0 << QByteArray();
        QTest::newRow("ExifTool's Error tag")
            << QByteArrayList { "a.jpg", "error.jpg" } << 1 << QByteArray("kestrova-dump: error.jpg: File is empty\n");
        QTest::newRow("no reply") << QByteArrayList { "none.jpg", "a.jpg" } << 1 << QByteArray();
    }
    void exit_status_and_exiftools_error() const
    {
        QFETCH(QByteArrayList, files);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        const StandInExifTool exiftool(stay_open_body(no_reply_for_none()));
        const Dump result = dump(files);
        QCOMPARE(result.status, status);
        QCOMPARE(result.err, err);
    }

    void write_errors_data() const
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::newRow("a file") << QByteArrayList { "a.jpg" };
        QTest::newRow("several files") << QByteArrayList { "a.jpg", "b.jpg", "c.jpg" };
        QTest::newRow("--help") << QByteArrayList { "--help" };
        QTest::newRow("--version") << QByteArrayList { "--version" };
    }
    void write_errors() const
    {
        QFETCH(QByteArrayList, arguments);
        const StandInExifTool exiftool(stay_open_body(reply_with_path()));
        FullDevice out;
        QBuffer err;
        err.open(QIODevice::WriteOnly);
        QCOMPARE(run_dump(arguments, out, err), int(dump_write_failed));
        QCOMPARE(err.data(), QByteArray("kestrova-dump: write error: No space left on device\n"));
    }

    void control_characters_on_a_terminal() const
    {
        const StandInExifTool exiftool(stay_open_body(comment_with_controls()));
        QCOMPARE(dump({ "\x1b[2Ja.jpg", "b" }, { true, false }).out,
            "==> ?[2Ja.jpg <==\n--- General ---\nComment: ?]0;x??\t?\n\n==> b <==\n--- General ---\nComment: "
            "?]0;x??\t?\n");
        QCOMPARE(dump({ "a.jpg" }).out, QString("--- General ---\nComment: \x1b]0;x\x07\r\t\u009b\n").toUtf8());
        const StandInExifTool failing(stay_open_body(error_with_controls()));
        QCOMPARE(dump({ "a\x07.jpg" }, { false, true }).err, QByteArray("kestrova-dump: a?.jpg: ?[2J\n"));
    }

    // What the real ExifTool gives for a folder: its files, each apart, in its order.
    void folders() const
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("sub"));
        for (const char *name : { "a.txt", "b.txt", "sub/c.txt", "ignored.unknown-type" })
            write_file(dir.filePath(name), "kestrel\n");
        const QByteArray top = QFile::encodeName(dir.path());
        const Dump flat = dump({ "-q", top });
        QCOMPARE(flat.status, 0);
        QCOMPARE(flat.out.count("--- File ---"), 2);
        QCOMPARE(flat.out.count("SourceFile: " + top + "/"), 2);
        const Dump deep = dump({ top, "-r" });
        QCOMPARE(deep.out.count("==> " + top + "/"), 3);
        QVERIFY(deep.out.contains("==> " + top + "/sub/c.txt <==\n--- File ---\n"));
        const Dump one_file_folder = dump({ top + "/sub" });
        QVERIFY(one_file_folder.out.startsWith("==> " + top + "/sub/c.txt <==\n"));
    }

    // The stay-open run prints for each file byte for byte what one ExifTool per file gives.
    void same_text_as_one_exiftool_per_file() const
    {
        QTemporaryDir dir;
        const QString photo = dir.filePath("photo.jpg");
        run("convert", { "-size", "320x240", "gradient:navy-cyan", photo });
        run("exiftool",
            { "-q", "-overwrite_original", "-charset", "utf8", "-Make=Kestrova Optics", "-Artist=Zoë Ångström",
                "-ExposureTime=1/60", "-GPSLatitude=52.5163", "-GPSLatitudeRef=N", "-XMP-dc:Subject=kestrel",
                "-XMP-dc:Subject=meadow", "-XMP-dc:Title=東京 tower", "-XMP-dc:Description=" + QString(300, 'k'),
                photo });
        run("convert", { "-size", "16x16", "xc:red", dir.filePath("image.png") });
        run("ffmpeg",
            { "-loglevel", "error", "-f", "lavfi", "-i", "color=c=teal:s=64x64:d=1", "-pix_fmt", "yuv420p",
                dir.filePath("clip.mp4") });
        write_file(dir.filePath("notes.txt"), "field notes\n");
        write_file(dir.filePath("empty.dat"), "");
        write_file(dir.filePath("line\nfeed #1.txt"), "x\n");
        const QStringList names { "photo.jpg", "image.png", "clip.mp4", "notes.txt", "empty.dat", "line\nfeed #1.txt",
            "missing.jpg" };
        QByteArrayList arguments { "-q" };
        QByteArray expected;
        for (const QString &name : names) {
            settle_access_time(dir.filePath(name));
            arguments << QFile::encodeName(dir.filePath(name));
        }
        for (const QString &name : names)
            expected += clipboard_text(run_extraction("exiftool", dir.filePath(name)).rows).toUtf8();
        const Dump together = dump(arguments);
        QCOMPARE(together.out, expected);
        QCOMPARE(together.status, 1); // empty.dat and missing.jpg
        QVERIFY(expected.contains("XMP-dc:Title: 東京 tower"));
        QVERIFY(expected.contains("FileName: line\nfeed #1.txt"));
        // A name that is not UTF-8 reaches ExifTool as the bytes it is.
        const QByteArray odd = QFile::encodeName(dir.path()) + "/\xff\xfe.txt";
        std::FILE *file = std::fopen(odd.constData(), "w"); // QFile would take a name as text
        QVERIFY(file != nullptr && std::fputs("x\n", file) >= 0 && std::fclose(file) == 0);
        const Dump bytes = dump({ odd });
        std::remove(odd.constData()); // which QTemporaryDir could not name
        QCOMPARE(bytes.status, 0);
        QVERIFY2(bytes.out.contains("FileType: TXT"), bytes.out.constData());
    }
};

QTEST_GUILESS_MAIN(TestDump)
#include "test_dump.moc"
