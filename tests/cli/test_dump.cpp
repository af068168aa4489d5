#include "cli/command_line.h"
#include "cli/dump.h"
#include "cli/dump_scheduler.h"
#include "cli/file_source.h"
#include "cli/progress_line.h"
#include "dump_answers.h"
#include "exiftool/exiftool_path.h"
#include "exiftool/exiftool_session.h"
#include "exiftool/extraction.h"
#include "metadata/clipboard_text.h"
#include "scoped_current_dir.h"
#include "stand_in_exiftool_posix.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova;

namespace {

struct Dump {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

DumpSetting setting_for(const QString &exiftool, DumpOutput::Terminals terminals = {}, int processors = 1)
{
    DumpSetting setting;
    setting.exiftool = exiftool;
    setting.terminals = terminals;
    setting.processors = processors;
    return setting;
}

Dump dump(
    const QString &exiftool, const QByteArrayList &arguments, DumpOutput::Terminals terminals = {}, int processors = 1)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int status = run_dump(arguments, out, err, setting_for(exiftool, terminals, processors));
    return { status, out.data(), err.data() };
}

// A device that takes `room` bytes, a few at a time, and fails every write after them, as a
// disk that fills up does.
class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(qint64 room)
        : room_(room)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        if (room_ == 0) {
            setErrorString("No space left on device");
            return -1;
        }
        const qint64 taken = std::min({ size, room_, qint64(3) });
        room_ -= taken;
        return taken;
    }

private:
    qint64 room_;
};

QStringList paths_of(FileSource source)
{
    QStringList paths;
    while (const std::optional<DumpItem> item = source.next())
        paths << QString::fromUtf8(item->path) + (item->failure ? " / " + *item->failure : QString());
    return paths;
}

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

// The limit of open file descriptors that leaves `room` free: descriptors take the lowest free
// numbers, and the limit bounds the numbers.
rlim_t limit_with_room(int room)
{
    rlim_t limit = 0;
    for (int free = 0; free < room; ++limit)
        free += ::fcntl(static_cast<int>(limit), F_GETFD) == -1 ? 1 : 0;
    return limit;
}

// Lowers this process's limit of open file descriptors while it lives.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        rlimit lowered = before_;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &before_); }
    DescriptorLimit(const DescriptorLimit &) = delete;
    DescriptorLimit &operator=(const DescriptorLimit &) = delete;

private:
    rlimit before_ {};
};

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
        const auto dump = [](QByteArrayList files, bool quiet = false, bool recursive = false, int jobs = 0) {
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
        const auto finding = [&](const QString &text, QByteArrayList files) {
            CommandLine line = dump(std::move(files));
            line.find = text;
            return line;
        };
        QTest::newRow("--find TEXT") << QByteArrayList { "--find", "iso 100", "a" } << finding("iso 100", { "a" });
        QTest::newRow("--find=TEXT, UTF-8") << QByteArrayList { "a", "--find=Zoë" } << finding("Zoë", { "a" });
        QTest::newRow("--find takes a text like an option")
            << QByteArrayList { "--find", "-q", "a" } << finding("-q", { "a" });
        QTest::newRow("--find, the last one")
            << QByteArrayList { "--find=x", "--find", "", "a" } << finding("", { "a" });
        QTest::newRow("--find last") << QByteArrayList { "a", "--find" } << usage("option '--find' needs a text");
        const auto viewing = [&](TagView view, QByteArrayList files) {
            CommandLine line = dump(std::move(files));
            line.view = view;
            return line;
        };
        QTest::newRow("--whole") << QByteArrayList { "--whole", "a" } << viewing({ true, false, false }, { "a" });
        QTest::newRow("--ids and --raw anywhere, twice")
            << QByteArrayList { "a", "--raw", "b", "--ids", "--raw" } << viewing({ false, true, true }, { "a", "b" });
        QTest::newRow("--ids after -- is a file") << QByteArrayList { "--", "--ids" } << dump({ "--ids" });
        QTest::newRow("--raw=x") << QByteArrayList { "--raw=x", "a" } << usage("unknown option '--raw=x'");
        QTest::newRow("--id is none") << QByteArrayList { "--id", "a" } << usage("unknown option '--id'");
        const auto comparing = [&](QByteArray other, QByteArrayList files, bool all = false) {
            CommandLine line = dump(std::move(files));
            line.compare = std::move(other);
            line.all = all;
            return line;
        };
        QTest::newRow("--compare OTHER") << QByteArrayList { "--compare", "a.jpg", "b.jpg" }
                                         << comparing("a.jpg", { "b.jpg" });
        QTest::newRow("--compare=OTHER, --all anywhere")
            << QByteArrayList { "--all", "b.jpg", "--compare=\xff.jpg" } << comparing("\xff.jpg", { "b.jpg" }, true);
        QTest::newRow("--compare takes a file like an option")
            << QByteArrayList { "--compare", "-q", "b.jpg" } << comparing("-q", { "b.jpg" });
        QTest::newRow("--compare, OTHER is no FILE") << QByteArrayList { "--compare", "a.jpg" } << usage("");
        QTest::newRow("--compare last") << QByteArrayList { "b.jpg", "--compare" }
                                        << usage("option '--compare' needs a file");
        QTest::newRow("--compare with an empty name")
            << QByteArrayList { "--compare=", "b.jpg" } << usage("option '--compare' needs a file");
        CommandLine quiet_run = dump({ "a" });
        quiet_run.progress = false;
        QTest::newRow("--no-progress") << QByteArrayList { "a", "--no-progress" } << quiet_run;
        QTest::newRow("--all alone") << QByteArrayList { "--all", "b.jpg" }
                                     << usage("option '--all' goes with '--compare'");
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

    void file_types_data() const
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("read");
        QTest::newRow("an extension of the list") << QByteArray("a.jpg") << true;
        QTest::newRow("in upper case") << QByteArray("a.JPG") << true;
        QTest::newRow("the last extension counts") << QByteArray("a.jpg.txt") << true;
        QTest::newRow("an extension not in the list") << QByteArray("a.jpeg") << false;
        QTest::newRow("a hidden file") << QByteArray(".a.jpg") << true;
        QTest::newRow("no extension: the whole name") << QByteArray("txt") << true;
        QTest::newRow("no extension, no type") << QByteArray("notes") << false;
        QTest::newRow("a name ending in a dot") << QByteArray("a.") << false;
        QTest::newRow("bytes that are not UTF-8") << QByteArray("\xff.jpg") << true;
    }
    void file_types() const
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, read);
        const FileTypes types = file_types_of_listing("Supported file extensions:\r\n  JPG TIF\r\n  TXT\r\n");
        QCOMPARE(types, (FileTypes { "JPG", "TIF", "TXT" }));
        QCOMPARE(reads_in_folders(name, types), read);
    }

    // The files of a folder, as ExifTool reads them: its own, with -r those of its subfolders
    // but hidden ones, each once.
    void files_of_folders() const
    {
        QTemporaryDir dir;
        const QDir top(dir.path());
        QVERIFY(top.mkpath("sub/deeper") && top.mkpath(".hidden"));
        for (const char *name :
            { "a.jpg", "b.TXT", "c.unknown", "jpg", ".d.jpg", "sub/e.jpg", "sub/deeper/f.txt", ".hidden/g.jpg" })
            write_file(top.filePath(name), "x\n");
        QVERIFY(QFile::link(top.path(), top.filePath("sub/loop")));
        const QString t = top.path();
        const FileTypes types { "JPG", "TXT" };
        const auto sorted = [](QStringList paths) {
            paths.sort();
            return paths;
        };
        const QStringList flat { t + "/.d.jpg", t + "/a.jpg", t + "/b.TXT", t + "/jpg" };
        QCOMPARE(sorted(paths_of(FileSource({ QFile::encodeName(t) }, false, types))), flat);
        QCOMPARE(sorted(paths_of(FileSource({ QFile::encodeName(t) }, true, types))),
            sorted(flat + QStringList { t + "/sub/e.jpg", t + "/sub/deeper/f.txt" }));
        // A folder's path as given, and then '/': never two of them.
        QCOMPARE(sorted(paths_of(FileSource({ QFile::encodeName(t + "/sub/deeper/") }, true, types))),
            QStringList { t + "/sub/deeper/f.txt" });
        // Files, missing or not, go as they are, in their place among the folders.
        QCOMPARE(
            paths_of(FileSource({ "x.unknown", QFile::encodeName(t + "/sub/deeper"), "missing.jpg" }, true, types)),
            (QStringList { "x.unknown", t + "/sub/deeper/f.txt", "missing.jpg" }));
        QCOMPARE(paths_of(FileSource({ "a.jpg", QFile::encodeName(t + "/sub") }, false, {}, "no types")),
            (QStringList { "a.jpg", t + "/sub / no types" }));
    }

    // A folder reached again, through links or named again, is read once in the whole run, not
    // only while it is being read.
    void folders_reached_again_are_read_once_data() const
    {
        QTest::addColumn<QString>("photo"); // made with its folders
        QTest::addColumn<QStringList>("links"); // "link=target", the target relative to the link
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("two links beside each other")
            << "a/x.jpg" << QStringList { "link1=a", "b/link2=../a" } << QStringList { "." };
        // start/l1 and start/l2 lead to .1, whose l1 and l2 lead to .2, and so on: 1,024 ways
        // to .10/x.jpg (hidden folders are not read for themselves).
        QStringList ladder { "start/l1=../.1", "start/l2=../.1" };
        for (int level = 1; level < 10; ++level)
            for (const char *link : { "l1", "l2" })
                ladder << QString(".%1/%2=../.%3").arg(level).arg(link).arg(level + 1);
        QTest::newRow("ten levels of two links") << ".10/x.jpg" << ladder << QStringList { "." };
        QTest::newRow("named again") << "a/x.jpg" << QStringList {} << QStringList { ".", "a", "./a/" };
    }
    void folders_reached_again_are_read_once() const
    {
        QFETCH(QString, photo);
        QFETCH(QStringList, links);
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QDir top(dir.path());
        QVERIFY(top.mkpath(QFileInfo(photo).path()));
        write_file(top.filePath(photo), "x\n");
        for (const QString &link : links) {
            const QStringList parts = link.split('=');
            QVERIFY(top.mkpath(QFileInfo(parts[0]).path()));
            QVERIFY(QFile::link(parts[1], top.filePath(parts[0])));
        }
        QByteArrayList paths;
        for (const QString &argument : arguments)
            paths << QFile::encodeName(top.filePath(argument));
        const QStringList found = paths_of(FileSource(paths, true, { "JPG" }));
        QCOMPARE(found.filter(QRegularExpression("/x\\.jpg$")).size(), 1);
        QCOMPARE(found.size(), 1);
    }

    // With -r, an entry that cannot be examined may be a folder: only "no such file" and "not a
    // folder" say that it is not one, any other error stands in for its files. Here its path is
    // beyond PATH_MAX (as root, no permission is missing).
    void entries_that_cannot_be_examined() const
    {
        QTemporaryDir dir;
        QByteArray deep = QFile::encodeName(dir.path());
        const QByteArray part(200, 'd');
        while (deep.size() + 1 + part.size() < PATH_MAX) {
            QVERIFY(::mkdir((deep + '/' + part).constData(), 0700) == 0);
            deep += '/' + part;
        }
        const QByteArray beyond = deep + '/' + QByteArray(250, 'e');
        // mkdir takes no path this long, so from within its parent.
        const int parent = ::open(deep.constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(parent >= 0);
        QVERIFY(::mkdirat(parent, QByteArray(250, 'e').constData(), 0700) == 0);
        ::close(parent);
        QCOMPARE(paths_of(FileSource({ deep }, true, { "JPG" })),
            QStringList {
                QString::fromUtf8(beyond) + " / could not read the folder: " + qt_error_string(ENAMETOOLONG) });
        QCOMPARE(paths_of(FileSource({ deep }, false, { "JPG" })), QStringList {});
        // QTemporaryDir could not remove it.
        const int again = ::open(deep.constData(), O_RDONLY | O_DIRECTORY);
        ::unlinkat(again, QByteArray(250, 'e').constData(), AT_REMOVEDIR);
        ::close(again);
    }

    // A folder is read as its files are needed, so that printing starts at once however many
    // files a folder holds: a file made while the first is printed is found.
    void folders_read_as_needed() const
    {
        QTemporaryDir dir;
        const QDir top(dir.path());
        QVERIFY(top.mkpath("one") && top.mkpath("two"));
        write_file(top.filePath("one/a.jpg"), "x\n");
        FileSource source(
            { QFile::encodeName(top.filePath("one")), QFile::encodeName(top.filePath("two")) }, false, { "JPG" });
        QCOMPARE(source.next(), (DumpItem { QFile::encodeName(top.filePath("one/a.jpg")), {} }));
        write_file(top.filePath("two/later.jpg"), "x\n");
        QCOMPARE(source.next(), (DumpItem { QFile::encodeName(top.filePath("two/later.jpg")), {} }));
        QCOMPARE(source.next(), std::nullopt);
    }

    // How many files there are as far as the source knows: each argument not reached yet
    // counts once, a folder's names of the types read once it is listed, and each file given.
    void files_found_so_far() const
    {
        QTemporaryDir dir;
        const QDir top(dir.path());
        QVERIFY(top.mkpath("one") && top.mkpath("two/sub.jpg"));
        for (const char *name : { "one/a.jpg", "one/b.jpg", "one/c.unknown", "two/e.jpg", "two/sub.jpg/f.jpg" })
            write_file(top.filePath(name), "x\n");
        FileSource source(
            { "named.jpg", QFile::encodeName(top.filePath("one")), QFile::encodeName(top.filePath("two")) }, false,
            { "JPG" });
        QCOMPARE(source.found(), std::size_t(3));
        QVERIFY(source.next());
        QCOMPARE(source.found(), std::size_t(3));
        QVERIFY(source.next()); // "one" listed: its two photos stand in for it
        QCOMPARE(source.found(), std::size_t(4));
        QVERIFY(source.next());
        QCOMPARE(source.found(), std::size_t(4));
        QVERIFY(source.next());
        QVERIFY(!source.next());
        QCOMPARE(source.found(), std::size_t(4)); // two/sub.jpg, a folder, counts no more
    }

    void progress_text_data() const
    {
        QTest::addColumn<std::size_t>("done");
        QTest::addColumn<std::size_t>("found");
        QTest::addColumn<std::size_t>("failed");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands") << std::size_t(2310) << std::size_t(10000) << std::size_t(3)
                                   << "2,310 of 10,000 files, 3 failed";
        QTest::newRow("none failed") << std::size_t(0) << std::size_t(12) << std::size_t(0) << "0 of 12 files";
        QTest::newRow("one file") << std::size_t(1) << std::size_t(1) << std::size_t(1) << "1 of 1 file, 1 failed";
        QTest::newRow("millions") << std::size_t(1234567) << std::size_t(1234568) << std::size_t(1000)
                                  << "1,234,567 of 1,234,568 files, 1,000 failed";
    }
    void progress_text() const
    {
        QFETCH(std::size_t, done);
        QFETCH(std::size_t, found);
        QFETCH(std::size_t, failed);
        QFETCH(QString, text);
        QCOMPARE(kestrova::progress_text(done, found, failed), text);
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

    // One file alone goes through one ExifTool run, as in the viewer; several through one
    // ExifTool kept running.
    void headers_between_files_unless_quiet() const
    {
        const StandInExifTool exiftool(stay_open_body(reply_with_path()));
        const QByteArray a = "--- General ---\nSourceFile: a.jpg\n";
        const QByteArray b = "--- General ---\nSourceFile: b.jpg\n";
        QCOMPARE(dump(exiftool.program(), { "a.jpg" }).out, a);
        QCOMPARE(exiftool.received_arguments(), (QStringList { "-@", "-" }));
        QCOMPARE(dump(exiftool.program(), { "a.jpg", "b.jpg" }).out, "==> a.jpg <==\n" + a + "\n==> b.jpg <==\n" + b);
        QCOMPARE(exiftool.received_arguments(),
            (QStringList { "-config", fresh_state_config().value(), "-stay_open", "True", "-@", "-" }));
        QCOMPARE(dump(exiftool.program(), { "-q", "a.jpg", "b.jpg" }).out, a + b);
    }

    // Several ExifTools side by side, as many as asked for, or by default one per processor
    // but no more than there are files; the output keeps the order of the files.
    void jobs_side_by_side_keep_the_order_of_the_files_data() const
    {
        QTest::addColumn<QByteArrayList>("options");
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("exiftools");
        QTest::newRow("--jobs 3") << QByteArrayList { "--jobs", "3" } << 1 << 9 << 3;
        QTest::newRow("--jobs 1 on four processors") << QByteArrayList { "--jobs", "1" } << 4 << 9 << 1;
        QTest::newRow("by default, one processor") << QByteArrayList {} << 1 << 9 << 1;
        QTest::newRow("by default, three processors") << QByteArrayList {} << 3 << 9 << 3;
        QTest::newRow("by default, fewer files than processors") << QByteArrayList {} << 4 << 2 << 2;
    }
    void jobs_side_by_side_keep_the_order_of_the_files() const
    {
        QFETCH(QByteArrayList, options);
        QFETCH(int, processors);
        QFETCH(int, files);
        QFETCH(int, exiftools);
        // The first files take longest, so that later ones are answered first.
        const StandInExifTool exiftool(stay_open_body(slow_first_files()));
        QByteArrayList arguments = options + QByteArrayList { "-q" };
        QByteArray expected;
        for (int i = 1; i <= files; ++i) {
            arguments << QByteArray::number(i) + ".jpg";
            expected += "--- General ---\nSourceFile: " + QByteArray::number(i) + ".jpg\n";
        }
        const Dump result = dump(exiftool.program(), arguments, {}, processors);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, expected);
        const QList<QByteArray> pids = exiftool.file("pids").trimmed().split('\n');
        QCOMPARE(QSet<QByteArray>(pids.begin(), pids.end()).size(), exiftools);
    }

    // Files that fail before ExifTool sees them (here: folders, as ExifTool could not be asked
    // which files it reads in them) take their turn among the others, wherever they stand.
    void failures_reach_the_output_in_their_turn_data() const
    {
        QTest::addColumn<QByteArray>("pattern"); // f: a file, F: a folder that fails
        QTest::addColumn<int>("jobs");
        for (const int jobs : { 1, 2 }) {
            for (const char *pattern : { "Fff", "fFf", "ffF", "FFFFF", "fFFFFFFFFFFFFf", "ffffffffffffFFFFFFFFFFFF" })
                QTest::addRow("%s, %d jobs", pattern, jobs) << QByteArray(pattern) << jobs;
        }
    }
    void failures_reach_the_output_in_their_turn() const
    {
        QFETCH(QByteArray, pattern);
        QFETCH(int, jobs);
        QTemporaryDir dir;
        const StandInExifTool exiftool(stay_open_body(reply_with_path()));
        QByteArrayList arguments;
        QStringList expected;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QByteArray name = QByteArray::number(i);
            if (pattern[i] == 'F') {
                QVERIFY(QDir(dir.path()).mkdir(name));
                arguments << QFile::encodeName(dir.filePath(name));
                expected << QString::fromUtf8(arguments.back()) + ": Failed to extract metadata: no types";
            } else {
                arguments << name + ".jpg";
                expected << name + ".jpg: General";
            }
        }
        FileSource source(arguments, false, {}, "no types");
        ExifToolSessions sessions(exiftool.program(), {});
        QStringList delivered;
        QVERIFY(extract_in_order(source, sessions, static_cast<std::size_t>(jobs),
            [&](const DumpItem &item, const ExtractionOutcome &outcome) {
                delivered << QString::fromUtf8(item.path) + ": " + outcome.rows.front().text;
                return true;
            }));
        QCOMPARE(delivered, expected);
    }

    void a_deliverer_can_stop_the_run() const
    {
        const StandInExifTool exiftool(stay_open_body(reply_with_path()));
        FileSource source({ "a.jpg", "b.jpg", "c.jpg" }, false, {});
        ExifToolSessions sessions(exiftool.program(), {});
        QByteArrayList delivered;
        QVERIFY(!extract_in_order(source, sessions, 2, [&](const DumpItem &item, const ExtractionOutcome &) {
            delivered << item.path;
            return delivered.size() < 2;
        }));
        QCOMPARE(delivered, (QByteArrayList { "a.jpg", "b.jpg" }));
    }

    // Short of file descriptors, an ExifTool that cannot start takes no more files while another
    // works; only when none can start do the files fail, in the system's words. A start takes
    // ten descriptors for a moment, a running ExifTool four.
    void exiftools_that_cannot_start_data() const
    {
        QTest::addColumn<int>("room"); // descriptors free when the run starts
        QTest::addColumn<int>("exiftools"); // that can start
        QTest::newRow("room for none") << 9 << 0;
        QTest::newRow("room for one") << 13 << 1;
        QTest::newRow("room for two") << 17 << 2;
    }
    void exiftools_that_cannot_start() const
    {
        QFETCH(int, room);
        QFETCH(int, exiftools);
        const StandInExifTool exiftool(stay_open_body(slow_first_files()));
        // The first start opens the watchdogs' pipe, for good.
        (void)run_extraction(exiftool.program(), "warm-up.jpg");
        QFile::remove(exiftool.dir() + "/pids");
        QByteArrayList arguments { "-q", "--jobs", "4" };
        QByteArray expected;
        for (int i = 1; i <= 12; ++i) {
            arguments << QByteArray::number(i) + ".jpg";
            expected += exiftools > 0 ? "--- General ---\nSourceFile: " + QByteArray::number(i) + ".jpg\n"
                                      : "--- Failed to extract metadata: could not start '"
                    + QFile::encodeName(exiftool.program()) + "': Too many open files ---\n";
        }
        Dump result;
        {
            const DescriptorLimit limit(limit_with_room(room));
            result = dump(exiftool.program(), arguments);
        }
        QCOMPARE(result.out, expected);
        QCOMPARE(result.err.count(": Too many open files\n"), exiftools > 0 ? 0 : 12);
        QCOMPARE(result.status, exiftools > 0 ? 0 : 1);
        const QList<QByteArray> pids = exiftool.file("pids").split('\n');
        QCOMPARE((QSet<QByteArray>(pids.begin(), pids.end()) - QSet<QByteArray> { "" }).size(), exiftools);
    }

    // Without ExifTool no folder can be read: each one says so in its turn, and the run ends.
    void folders_without_exiftool() const
    {
        QTemporaryDir dir;
        QByteArrayList folders;
        for (const char *name : { "e1", "e2", "e3", "e4", "e5" }) {
            QVERIFY(QDir(dir.path()).mkdir(name));
            folders << QFile::encodeName(dir.filePath(name));
        }
        const Dump result = dump(dir.filePath("nowhere/exiftool"), folders);
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out.count("--- Failed to extract metadata: could not start '"), 5);
    }

    void exit_status_and_exiftools_error_data() const
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("all read") << QByteArrayList { "a.jpg", "b.jpg" } << 0 << QByteArray();
        QTest::newRow("ExifTool's Error tag")
            << QByteArrayList { "a.jpg", "error.jpg" } << 1 << QByteArray("kestrova-dump: error.jpg: File is empty\n");
        QTest::newRow("no reply") << QByteArrayList { "none.jpg", "a.jpg" } << 1
                                  << QByteArray("kestrova-dump: none.jpg: ExifTool gave no reply\n");
    }
    void exit_status_and_exiftools_error() const
    {
        QFETCH(QByteArrayList, files);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        const StandInExifTool exiftool(stay_open_body(no_reply_for_none()));
        const Dump result = dump(exiftool.program(), files);
        QCOMPARE(result.status, status);
        QCOMPARE(result.err, err);
    }

    // --compare: each file's comparison with OTHER, the exit status as diff(1) gives it. Every
    // file of the stand-in differs from every other in SourceFile and FileName, which are never
    // counted.
    void comparison_and_its_exit_status_data() const
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        const QByteArray same = "Compared with a.jpg: 0 different, 0 only in this file, 0 only in the other file\n\n";
        const QByteArray changed = "Compared with a.jpg: 1 different, 0 only in this file, 1 only in the other file\n\n"
                                   "--- EXIF ---\n< ExifIFD:ISO: 200\n> ExifIFD:ISO: 100\n> IFD0:Artist: Zoë\n\n";
        const QByteArray unread = "--- Failed to extract metadata: ExifTool gave no reply ---\n";
        QTest::newRow("the same but where they lie: 0")
            << QByteArrayList { "--compare", "a.jpg", "b.jpg" } << same << 0 << QByteArray();
        QTest::newRow("a changed and a removed tag: 1")
            << QByteArrayList { "--compare", "a.jpg", "iso200-noartist.jpg" } << changed << 1 << QByteArray();
        QTest::newRow("several files, one empty line between two")
            << QByteArrayList { "--compare", "a.jpg", "b.jpg", "iso200-noartist.jpg", "c.jpg" }
            << "==> b.jpg <==\n" + same + "==> iso200-noartist.jpg <==\n" + changed + "==> c.jpg <==\n" + same << 1
            << QByteArray();
        QTest::newRow("-q") << QByteArrayList { "-q", "--compare", "a.jpg", "iso200-noartist.jpg", "b.jpg" }
                            << changed + same << 1 << QByteArray();
        QTest::newRow("--all: the same tags and those of where a file lies")
            << QByteArrayList { "--compare=a.jpg", "--all", "b.jpg" }
            << same
                + "--- File ---\n< System:FileName: b.jpg\n> System:FileName: a.jpg\n\n"
                  "--- EXIF ---\n  ExifIFD:ISO: 100\n  IFD0:Artist: Zoë\n\n"
                  "--- General ---\n< SourceFile: b.jpg\n> SourceFile: a.jpg\n\n"
            << 0 << QByteArray();
        QTest::newRow("--find: the tags it finds, the counts and status of all")
            << QByteArrayList { "--compare", "a.jpg", "--find", "artist", "iso200-noartist.jpg" }
            << QByteArray("Compared with a.jpg: 1 different, 0 only in this file, 1 only in the other file\n\n"
                          "--- EXIF ---\n> IFD0:Artist: Zoë\n\n")
            << 1 << QByteArray();
        QTest::newRow("no metadata: a file without tags")
            << QByteArrayList { "--compare", "a.jpg", "empty.jpg" }
            << QByteArray("Compared with a.jpg: 0 different, 0 only in this file, 2 only in the other file\n\n"
                          "--- EXIF ---\n> ExifIFD:ISO: 100\n> IFD0:Artist: Zoë\n\n")
            << 1 << QByteArray();
        QTest::newRow("a file that cannot be read, in its place: 2")
            << QByteArrayList { "--compare", "a.jpg", "iso200-noartist.jpg", "none.jpg", "b.jpg" }
            << "==> iso200-noartist.jpg <==\n" + changed + "==> none.jpg <==\n" + unread + "\n==> b.jpg <==\n" + same
            << 2 << QByteArray("kestrova-dump: none.jpg: ExifTool gave no reply\n");
        QTest::newRow("a file read in part: compared, 2")
            << QByteArrayList { "--compare", "a.jpg", "error.jpg" }
            << same + "--- Failed to extract metadata: File is empty ---\n\n"
            << 2 << QByteArray("kestrova-dump: error.jpg: File is empty\n");
        QTest::newRow("OTHER read in part: compared, 2")
            << QByteArrayList { "--compare", "error.jpg", "iso200.jpg" }
            << QByteArray("Compared with error.jpg: 1 different, 0 only in this file, 0 only in the other file\n\n"
                          "> --- Failed to extract metadata: File is empty ---\n\n"
                          "--- EXIF ---\n< ExifIFD:ISO: 200\n> ExifIFD:ISO: 100\n\n")
            << 2 << QByteArray("kestrova-dump: error.jpg: File is empty\n");
        QTest::newRow("OTHER cannot be read: its failure, no file read, 2")
            << QByteArrayList { "--compare", "none.jpg", "a.jpg", "b.jpg" } << "==> none.jpg <==\n" + unread << 2
            << QByteArray("kestrova-dump: none.jpg: ExifTool gave no reply\n");
        QTest::newRow("OTHER a folder: 2")
            << QByteArrayList { "--compare", ".", "a.jpg" }
            << QByteArray("--- Failed to extract metadata: it is a folder, and --compare takes one file ---\n") << 2
            << QByteArray("kestrova-dump: .: it is a folder, and --compare takes one file\n");
        QTest::newRow("a usage error: 2") << QByteArrayList { "--all", "a.jpg" } << QByteArray() << 2
                                          << QByteArray("kestrova-dump: option '--all' goes with '--compare'\nusage: "
                                                        "kestrova-dump [-q] [-r] [--jobs N] [--find TEXT] [--whole] "
                                                        "[--ids] [--raw]\n                     [--no-progress] "
                                                        "[--help] [--version] [--] FILE...\n       kestrova-dump "
                                                        "--compare OTHER [--all] [OPTION...] [--] FILE...\n");
    }
    void comparison_and_its_exit_status() const
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, out);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        const StandInExifTool exiftool(stay_open_body(photo_by_name()));
        const Dump result = dump(exiftool.program(), arguments);
        QCOMPARE(result.out, out);
        QCOMPARE(result.err, err);
        QCOMPARE(result.status, status);
    }

    // OTHER is read once, however many files, alone or side by side, and before any of them.
    void the_other_file_is_read_once_data() const
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<int>("compared");
        QTest::newRow("one file") << QByteArrayList { "b.jpg" } << 1;
        QTest::newRow("six files, two ExifTools")
            << QByteArrayList { "--jobs", "2", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "iso200.jpg" } << 6;
    }
    void the_other_file_is_read_once() const
    {
        QFETCH(QByteArrayList, files);
        QFETCH(int, compared);
        const StandInExifTool exiftool(stay_open_body(photo_by_name()));
        const Dump result = dump(exiftool.program(), QByteArrayList { "-q", "--compare", "a.jpg" } + files);
        QCOMPARE(result.status, files.contains("iso200.jpg") ? 1 : 0);
        const QList<QByteArray> commands = exiftool.file("commands").split('\n');
        QCOMPARE(commands.count("a.jpg"), 1);
        QCOMPARE(commands.count("b.jpg"), 1);
        QVERIFY(commands.indexOf("a.jpg") < commands.indexOf("b.jpg"));
        QCOMPARE(result.out.count("Compared with a.jpg: "), compared);
    }

    // Never one file's text of several, as if it were the named file's, alone or among others.
    void a_reply_for_several_files_fails_the_name_data() const
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QByteArray>("out");
        const QByteArray failure = "--- Failed to extract metadata: ExifTool's reply describes 2 files, not one ---\n";
        QTest::newRow("alone") << QByteArrayList { "*.jpg" } << failure;
        QTest::newRow("among others") << QByteArrayList { "a.jpg", "*.jpg", "b.jpg" }
                                      << "==> a.jpg <==\n--- General ---\nSourceFile: a.jpg\n\n==> *.jpg <==\n"
                + failure + "\n==> b.jpg <==\n--- General ---\nSourceFile: b.jpg\n";
    }
    void a_reply_for_several_files_fails_the_name() const
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QByteArray, out);
        const StandInExifTool exiftool(stay_open_body(two_objects_for_a_pattern()));
        const Dump result = dump(exiftool.program(), files);
        QCOMPARE(result.out, out);
        QCOMPARE(result.status, int(dump_file_failed));
    }

    // However far the writing got: a write that stops short is no error by itself, the
    // write of the rest then says why.
    void write_errors_data() const
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<qint64>("room");
        for (const qint64 room : { 0, 10 }) {
            QTest::addRow("a file, room for %lld bytes", room) << QByteArrayList { "a.jpg" } << room;
            QTest::addRow("several files, room for %lld bytes", room) << QByteArrayList { "a.jpg", "b.jpg" } << room;
            QTest::addRow("--help, room for %lld bytes", room) << QByteArrayList { "--help" } << room;
            QTest::addRow("--version, room for %lld bytes", room) << QByteArrayList { "--version" } << room;
            QTest::addRow("--compare, room for %lld bytes", room)
                << QByteArrayList { "--compare", "a.jpg", "b.jpg", "c.jpg" } << room;
        }
    }
    void write_errors() const
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(qint64, room);
        const StandInExifTool exiftool(stay_open_body(reply_with_path()));
        FillingDevice out(room);
        QBuffer err;
        err.open(QIODevice::WriteOnly);
        QCOMPARE(run_dump(arguments, out, err, setting_for(exiftool.program())), int(dump_write_failed));
        QCOMPARE(err.data(), QByteArray("kestrova-dump: write error: No space left on device\n"));
    }

    void control_characters_on_a_terminal() const
    {
        const StandInExifTool exiftool(stay_open_body(comment_with_controls()));
        QCOMPARE(dump(exiftool.program(), { "\x1b[2Ja.jpg", "b" }, { true, false }).out,
            "==> ?[2Ja.jpg <==\n--- General ---\nComment: ?]0;x??\t?\nSourceFile: ./?[2Ja.jpg\n\n==> b <==\n--- "
            "General "
            "---\nComment: ?]0;x??\t?\nSourceFile: b\n");
        QCOMPARE(dump(exiftool.program(), { "a.jpg" }).out,
            QString("--- General ---\nComment: \x1b]0;x\x07\r\t\u009b\nSourceFile: a.jpg\n").toUtf8());
        const StandInExifTool failing(stay_open_body(error_with_controls()));
        QCOMPARE(
            dump(failing.program(), { "a\x07.jpg" }, { false, true }).err, QByteArray("kestrova-dump: a?.jpg: ?[2J\n"));
    }

    // What the real ExifTool gives for a folder: its files, each apart, in its order.
    void folders() const
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("sub"));
        for (const char *name : { "a.txt", "b.txt", "sub/c.txt", "ignored.unknown-type" })
            write_file(dir.filePath(name), "kestrel\n");
        const QByteArray top = QFile::encodeName(dir.path());
        const Dump flat = dump("exiftool", { "-q", top });
        QCOMPARE(flat.status, 0);
        QCOMPARE(flat.out.count("--- File ---"), 2);
        QCOMPARE(flat.out.count("SourceFile: " + top + "/"), 2);
        const Dump deep = dump("exiftool", { top, "-r" });
        QCOMPARE(deep.out.count("==> " + top + "/"), 3);
        QVERIFY(deep.out.contains("==> " + top + "/sub/c.txt <==\n--- File ---\n"));
        const Dump one_file_folder = dump("exiftool", { top + "/sub" });
        QVERIFY(one_file_folder.out.startsWith("==> " + top + "/sub/c.txt <==\n"));
    }

    // Behind a file that takes long, the outcomes after it wait for their turn only up to a
    // limit of their replies' size, here 8 replies of 4 MB, well before the count of files that
    // may wait. The slow file is answered once the other ExifTool has been given nothing new
    // for half a second, and tells how many commands had been sent by then.
    void outcomes_wait_behind_a_slow_file_up_to_a_size() const
    {
        const StandInExifTool exiftool(stay_open_body(R"sh(case "$*" in
            *slow*) sent=-1
                while [ "$(grep -cx -- -- "$here/commands")" != "$sent" ]; do
                    sent=$(grep -cx -- -- "$here/commands"); sleep 0.5
                done
                echo "$sent" > "$here/sent"; echo '[{"SourceFile":"slow.jpg","A":"slow"}]';;
            *) for last; do :; done
                head -c 4000000 /dev/zero | tr '\0' ' '; printf '[{"SourceFile":"%s","A":"big"}]\n' "$last";;
            esac)sh"));
        QByteArrayList names { "slow.jpg" };
        for (int i = 1; i < 40; ++i)
            names << QByteArray::number(i) + ".jpg";
        FileSource source(names, false, {});
        ExifToolSessions sessions(exiftool.program(), {});
        QByteArrayList delivered;
        QVERIFY(extract_in_order(source, sessions, 2, [&](const DumpItem &item, const ExtractionOutcome &outcome) {
            delivered << item.path + ": " + clipboard_text(outcome.rows).toUtf8();
            return true;
        }));
        QCOMPARE(delivered.size(), names.size());
        QCOMPARE(delivered.front(), "slow.jpg: --- General ---\nA: slow\nSourceFile: slow.jpg\n");
        QCOMPARE(delivered.back(), "39.jpg: --- General ---\nA: big\nSourceFile: 39.jpg\n");
        // The slow file and the two waiting behind it, 8 outcomes waiting, and at most three
        // commands in the other ExifTool's stream.
        QVERIFY2(exiftool.file("sent").trimmed().toInt() <= 14, exiftool.file("sent").constData());
    }

    // One file that takes the real ExifTool far longer than the others (an XMP file of a
    // 300 kB reply) holds back none of them, wherever it stands, and keeps its place.
    void a_slow_file_keeps_its_place_among_quick_ones_data() const
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QByteArray>("jobs");
        for (const int place : { 0, 5, 11 })
            for (const char *jobs : { "2", "3" })
                QTest::addRow("at %d of 12, %s jobs", place, jobs) << place << QByteArray(jobs);
    }
    void a_slow_file_keeps_its_place_among_quick_ones() const
    {
        QFETCH(int, place);
        QFETCH(QByteArray, jobs);
        QTemporaryDir dir;
        QByteArray fields;
        for (int i = 0; i < 4000; ++i)
            fields += "<kv:F" + QByteArray::number(i) + ">Kestrel observation " + QByteArray::number(i) + "</kv:F"
                + QByteArray::number(i) + ">";
        QByteArrayList arguments { "-q", "--jobs", jobs };
        QByteArray expected;
        for (int i = 0; i < 12; ++i) {
            const QString path = dir.filePath(i == place ? "slow.xmp" : QString("quick-%1.txt").arg(i));
            write_file(path,
                i == place ? "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                             "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
                             "xmlns:kv='http://example.org/kestrova/1.0/'>"
                        + fields + "</rdf:Description></rdf:RDF></x:xmpmeta>"
                           : "note " + QByteArray::number(i) + "\n");
            settle_access_time(path);
            arguments << QFile::encodeName(path);
            expected += clipboard_text(run_extraction("exiftool", QFile::encodeName(path)).rows).toUtf8();
        }
        QVERIFY(expected.count("XMP-kv:F") == 4000);
        const Dump together = dump("exiftool", arguments);
        QCOMPARE(together.status, 0);
        QCOMPARE(together.out, expected);
    }

    // Every file that fails says why on standard error too, whether ExifTool or this program
    // found the fault: a missing file, a folder that cannot be read, a name that leads to
    // ExifTool's own output (which ExifTool 13 would wait on until the time limit), one file
    // alone or among others.
    void every_failure_on_standard_error() const
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("photos"));
        write_file(dir.filePath("photos/a.txt"), "x\n");
        QVERIFY(QFile::link("loop", dir.filePath("photos/loop")));
        const QByteArray photos = QFile::encodeName(dir.filePath("photos"));
        const QByteArray missing = QFile::encodeName(dir.filePath("missing.jpg"));
        const QByteArray own_pipe = ": it leads to a pipe between this program and ExifTool, not to a file\n";
        const Dump all
            = dump("exiftool", { "-r", "-q", "--jobs", "1", missing, photos, "/dev/stdout", photos + "/a.txt" });
        QCOMPARE(all.status, 1);
        QCOMPARE(all.out.count("FileType: TXT\n"), 2);
        const QList<QByteArray> lines = all.err.split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[0].startsWith("kestrova-dump: " + missing + ": ") && lines[0].contains("File not found"),
            all.err.constData());
        QCOMPARE(lines[1] + '\n',
            "kestrova-dump: " + photos + "/loop: could not read the folder: Too many levels of symbolic links\n");
        QCOMPARE(lines[2] + '\n', "kestrova-dump: /dev/stdout" + own_pipe);
        const Dump alone = dump("exiftool", { "/dev/stderr" });
        QCOMPARE(alone.status, 1);
        QCOMPARE(alone.err, "kestrova-dump: /dev/stderr" + own_pipe);
    }

    // Files that share a command each get what they would get alone, also when the command goes
    // wrong: one file that never answers (the command outlasts its time limit) or that ends
    // ExifTool, with commands waiting behind it, a warning on standard error, which tells no
    // file, or a reply that names another file. Each such command's files go again one by one;
    // every file is delivered once, in its turn.
    void shared_commands_that_go_wrong_data() const
    {
        QTest::addColumn<QByteArray>("odd");
        QTest::addColumn<std::size_t>("jobs");
        for (const char *odd : { "hang", "dies", "warns", "renamed" })
            for (const std::size_t jobs : { 1, 2 })
                QTest::addRow("%s, %zu jobs", odd, jobs) << QByteArray(odd) << jobs;
    }
    void shared_commands_that_go_wrong() const
    {
        QFETCH(QByteArray, odd);
        QFETCH(std::size_t, jobs);
        const StandInExifTool exiftool(stay_open_body(an_object_for_each_path()));
        QTemporaryDir dir;
        QByteArrayList paths;
        for (int i = 0; i < 24; ++i) {
            const QString path = dir.filePath(i == 9 ? QString(odd + ".jpg") : QString("%1.jpg").arg(i));
            write_file(path, "x");
            paths << QFile::encodeName(path);
        }
        ExifToolOptions options;
        options.time_limit = std::chrono::seconds(2);
        const auto texts = [&](const QByteArrayList &files) {
            FileSource source(files, false, {});
            ExifToolSessions sessions(exiftool.program(), options);
            QByteArrayList delivered;
            [&] {
                QVERIFY(extract_in_order(
                    source, sessions, jobs, [&](const DumpItem &item, const ExtractionOutcome &outcome) {
                        delivered << item.path + ": " + clipboard_text(outcome.rows).toUtf8();
                        return true;
                    }));
            }();
            return delivered;
        };
        const QByteArrayList together = texts(paths);
        const qsizetype commands = exiftool.file("commands").count("\n--\n");
        QVERIFY2(commands < 24, QByteArray::number(commands).constData()); // files did share commands
        QByteArrayList alone;
        for (const QByteArray &path : paths)
            alone += texts({ path });
        QCOMPARE(together, alone);
        const QByteArray odd_text = alone[9];
        if (odd == "hang")
            QVERIFY2(odd_text.contains("did not answer within 2 seconds"), odd_text.constData());
        else if (odd == "dies")
            QVERIFY2(odd_text.contains("Failed to extract metadata: "), odd_text.constData());
        else if (odd == "renamed")
            QVERIFY2(odd_text.endsWith("Failed to extract metadata: ExifTool's reply names another file ---\n"),
                odd_text.constData());
    }

    // With the real ExifTool, files share commands, and each prints byte for byte what one
    // ExifTool for the file alone gives: files it cannot read, one named twice, a link, and
    // among them files that may not share a command (a missing one, a name with a line feed,
    // a folder's name), alone or side by side.
    // With IDs and raw values (-l -H) as well, values whole or not.
    void files_share_commands_of_the_real_exiftool_data() const
    {
        QTest::addColumn<QByteArray>("jobs");
        QTest::addColumn<QByteArrayList>("views");
        QTest::newRow("one ExifTool") << QByteArray("1") << QByteArrayList {};
        QTest::newRow("two side by side") << QByteArray("2") << QByteArrayList {};
        QTest::newRow("one ExifTool, IDs and raw values") << QByteArray("1") << QByteArrayList { "--ids", "--raw" };
        QTest::newRow("two side by side, raw values, whole")
            << QByteArray("2") << QByteArrayList { "--raw", "--whole" };
        QTest::newRow("two side by side, whole values alone: no -l -H")
            << QByteArray("2") << QByteArrayList { "--whole" };
    }
    void files_share_commands_of_the_real_exiftool() const
    {
        QFETCH(QByteArray, jobs);
        QFETCH(QByteArrayList, views);
        const TagView view { views.contains("--whole"), views.contains("--ids"), views.contains("--raw") };
        const QString real = QStandardPaths::findExecutable("exiftool");
        QVERIFY(!real.isEmpty());
        // The real one, its command stream kept in the file `stream`.
        const StandInExifTool exiftool(
            "tee -a \"$here/stream\" | exec '" + QFile::encodeName(real).replace("'", "'\\''") + "' \"$@\"");
        QTemporaryDir dir;
        run("convert", { "-size", "64x48", "gradient:navy-cyan", dir.filePath("photo.jpg") });
        run(real,
            { "-q", "-overwrite_original", "-Orientation#=6", "-XMP-dc:Description=" + QString(300, 'k'),
                dir.filePath("photo.jpg") });
        run("convert", { "-size", "16x16", "xc:red", dir.filePath("image.png") });
        run("convert", { "-size", "16x16", "xc:blue", dir.filePath("cut.gif") });
        QFile gif(dir.filePath("cut.gif"));
        QVERIFY(gif.open(QIODevice::ReadWrite) && gif.resize(gif.size() / 2));
        gif.close();
        write_file(dir.filePath("notes.txt"), "field notes\n");
        write_file(dir.filePath("empty.dat"), "");
        write_file(dir.filePath("random.bin"), QByteArray("\x93\x1f\x02\xe7 kestrel \x01\x9c", 14));
        write_file(dir.filePath("line\nfeed.txt"), "x\n");
        QVERIFY(QFile::link("photo.jpg", dir.filePath("link.jpg")));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const QStringList names { "notes.txt", "photo.jpg", "image.png", "cut.gif", "empty.dat", "random.bin",
            "missing.jpg", "notes.txt", "link.jpg", "line\nfeed.txt", "photo.jpg", "folder", "image.png", "notes.txt",
            "empty.dat", "photo.jpg", "image.png" };
        QByteArrayList arguments = QByteArrayList { "-q", "--jobs", jobs } + views;
        for (const QString &name : names) {
            settle_access_time(dir.filePath(name));
            arguments << QFile::encodeName(dir.filePath(name));
        }
        QByteArray expected;
        for (const QString &name : names)
            if (name != "folder")
                expected += clipboard_text(
                    run_extraction(real, QFile::encodeName(dir.filePath(name)), {}, reply_form_for(view)).rows, view)
                                .toUtf8();
        const Dump together = dump(exiftool.program(), arguments);
        QCOMPARE(together.status, 1); // cut.gif, empty.dat, random.bin and missing.jpg
        QCOMPARE(together.out, expected); // the empty folder prints nothing
        QCOMPARE(together.out.contains("IFD0:Orientation [0x0112]: Rotate 90 CW\n"), view.ids);
        QCOMPARE(together.out.contains("IFD0:Orientation#: 6\n"), view.raw_values);
        QCOMPARE(together.out.contains("XMP-dc:Description: " + QByteArray(300, 'k') + '\n'), view.whole_values);
        // -l -H after the common arguments, before -j, only with a view that needs them.
        QCOMPARE(exiftool.file("stream").contains("largefilesupport=1\n-l\n-H\n-q\n-j\n"), view.ids || view.raw_values);
        QCOMPARE(exiftool.file("stream").contains("\n-l\n"), view.ids || view.raw_values);
        // Some command held two files, one line after the other.
        const QByteArray folder = QFile::encodeName(dir.path()) + '/';
        const QList<QByteArray> lines = exiftool.file("stream").split('\n');
        const auto shared = std::adjacent_find(lines.begin(), lines.end(),
            [&](const QByteArray &a, const QByteArray &b) { return a.startsWith(folder) && b.startsWith(folder); });
        QVERIFY2(shared != lines.end(), exiftool.file("stream").constData());
    }

    // Names that ExifTool 12 writes in SourceFile as a JSON number or literal share commands as
    // any other: none goes again alone, and each prints what one ExifTool for it alone gives.
    void names_written_as_numbers_share_commands() const
    {
        const QString real = QStandardPaths::findExecutable("exiftool");
        QVERIFY(!real.isEmpty());
        const StandInExifTool exiftool(
            "tee -a \"$here/stream\" | exec '" + QFile::encodeName(real).replace("'", "'\\''") + "' \"$@\"");
        QTemporaryDir dir;
        const ScopedCurrentDir in_dir(dir.path());
        const QByteArrayList odd { "12", "1e5", "1.50", "0", "True", "false", "TRUE", "null" };
        QByteArrayList names = QByteArrayList { "first.txt" } + odd;
        for (int i = 0; i < 16; ++i)
            names << "after" + QByteArray::number(i) + ".txt";
        QByteArrayList arguments { "-q", "--jobs", "1" };
        QByteArray expected;
        for (const QByteArray &name : names) {
            write_file(name, "field notes\n");
            settle_access_time(name);
            arguments << name;
        }
        for (const QByteArray &name : names)
            expected += clipboard_text(run_extraction(real, name).rows).toUtf8();
        const Dump together = dump(exiftool.program(), arguments);
        QCOMPARE(together.out, expected);
        QCOMPARE(together.status, 0);
        // Each in a command with another file, and in no other.
        const QList<QByteArray> lines = exiftool.file("stream").split('\n');
        for (const QByteArray &name : odd) {
            QVERIFY2(lines.count(name) == 1, name.constData());
            const qsizetype line = lines.indexOf(name);
            QVERIFY2(names.contains(lines[line - 1]) || names.contains(lines[line + 1]), name.constData());
        }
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
            expected += clipboard_text(run_extraction("exiftool", QFile::encodeName(dir.filePath(name))).rows).toUtf8();
        const Dump together = dump("exiftool", arguments);
        QCOMPARE(together.out, expected);
        QCOMPARE(together.status, 1); // empty.dat and missing.jpg
        QVERIFY(expected.contains("XMP-dc:Title: 東京 tower"));
        QVERIFY(expected.contains("FileName: line\nfeed #1.txt"));
        // A name that is not UTF-8 reaches ExifTool as the bytes it is.
        const QByteArray odd = QFile::encodeName(dir.path()) + "/\xff\xfe.txt";
        std::FILE *file = std::fopen(odd.constData(), "w"); // QFile would take a name as text
        QVERIFY(file != nullptr && std::fputs("x\n", file) >= 0 && std::fclose(file) == 0);
        const Dump bytes = dump("exiftool", { odd });
        std::remove(odd.constData()); // which QTemporaryDir could not name
        QCOMPARE(bytes.status, 0);
        QVERIFY2(bytes.out.contains("FileType: TXT"), bytes.out.constData());
    }
};

QTEST_GUILESS_MAIN(TestDump)
#include "test_dump.moc"
