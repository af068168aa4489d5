#include "exiftool/exiftool_path.h"
#include "exiftool/exiftool_session.h"
#include "exiftool/extraction.h"
#include "peak_memory.h"
#include "stand_in_exiftool_posix.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace kestrova;
using namespace std::chrono_literals;

namespace {

// What a session said for each command, in order: the reply (and " / " and the error line,
// if any), or "failed: " or "not started: " and why; and the ids it said them for.
class Answers {
public:
    // The lambdas keep this object's address and stay connected as long as the session lives, so
    // the session must not emit once this object has gone. Connect before the first send(), or an
    // early answer is lost.
    explicit Answers(ExifToolSession &session)
    {
        QObject::connect(&session, &ExifToolSession::answered, [this](CommandId id, const ExifToolReply &reply) {
            add(id, QString::fromUtf8(reply.output) + (reply.error_line.isEmpty() ? "" : " / " + reply.error_line));
        });
        QObject::connect(&session, &ExifToolSession::failed,
            [this](CommandId id, const QString &description) { add(id, "failed: " + description); });
        QObject::connect(&session, &ExifToolSession::could_not_start,
            [this](CommandId id, const QString &description) { add(id, "not started: " + description); });
    }
    // Runs an event loop until there are `count` answers in all, or 20 seconds have passed.
    // (QTRY_VERIFY would sleep between its looks, and hold ExifTool back.)
    QStringList wait_for(qsizetype count)
    {
        // A total since construction, not a number of further answers: after wait_for(2), the next
        // single answer is awaited with wait_for(3).
        awaited_ = count;
        // With enough answers already in, the loop must not start: add() has made its call to
        // quit(), and a quit() before exec() has no effect, so the wait would last the full 20
        // seconds.
        if (texts_.size() < count) {
            QTimer give_up;
            QObject::connect(&give_up, &QTimer::timeout, &loop_, &QEventLoop::quit);
            // On a time-out the list comes back short, and the caller's comparison then fails and
            // shows what did arrive.
            give_up.start(20000);
            loop_.exec();
        }
        return texts_;
    }

private:
    void add(CommandId id, const QString &text)
    {
        ids << id;
        texts_ << text;
        if (texts_.size() >= awaited_)
            loop_.quit();
    }

public:
    // Runs parallel to texts_: the id at an index belongs to the text at the same index.
    QList<CommandId> ids;

private:
    QStringList texts_;
    qsizetype awaited_ = 0;
    QEventLoop loop_;
};

// Replies with the path (the last argument), and names it in a message on standard error.
const QByteArray reply_with_path = R"(for last; do :; done; printf '%s\n' "$last"; echo "Error: no $last" >&2)";

// Files for the real ExifTool: a photo, a text file, and an XMP file whose reply of about
// 200 kB comes in many reads. Each keeps its access time, so that every run of ExifTool
// replies with the same bytes.
class Samples {
public:
    Samples()
    {
        QProcess convert;
        convert.start("convert", { "-size", "64x48", "gradient:navy-cyan", path("photo.jpg") });
        QVERIFY(convert.waitForFinished(60000) && convert.exitCode() == 0);
        write(path("notes.txt"), "field notes\n");
        QByteArray fields;
        for (int i = 0; i < 3000; ++i)
            fields += "<kv:F" + QByteArray::number(i) + ">Kestrel observation " + QByteArray::number(i)
                + ", hovering over the meadow at dawn</kv:F" + QByteArray::number(i) + ">";
        write(path("big.xmp"),
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
            "<rdf:Description rdf:about='' xmlns:kv='http://example.org/kestrova/1.0/'>"
                + fields + "</rdf:Description></rdf:RDF></x:xmpmeta>");
        for (const char *name : { "photo.jpg", "notes.txt", "big.xmp" }) {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileAccessTime));
        }
    }
    [[nodiscard]] QString path(const QString &name) const { return dir_.filePath(name); }
    // What one run of ExifTool over the file alone replies, as Answers shows it.
    [[nodiscard]] QString reply_alone(const QString &name) const
    {
        const ExifToolReply reply
            = ExifToolClient("exiftool").execute(extraction_arguments(QFile::encodeName(path(name))));
        return QString::fromUtf8(reply.output) + (reply.error_line.isEmpty() ? "" : " / " + reply.error_line);
    }

private:
    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    QTemporaryDir dir_;
};

// The processes this one has started and that run still.
QList<pid_t> running_children()
{
    QList<pid_t> pids;
    for (const QString &task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file("/proc/self/task/" + task + "/children");
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &pid : file.readAll().split(' '))
                if (!pid.trimmed().isEmpty())
                    pids << pid.trimmed().toInt();
    }
    return pids;
}

} // namespace

class TestExifToolSession : public QObject {
    Q_OBJECT

private slots:
    void answers_each_command_in_order_with_its_own_messages() const
    {
        const StandInExifTool exiftool(stay_open_body(reply_with_path));
        ExifToolSession session("exiftool");
        Answers answers(session);
        QList<CommandId> sent;
        for (const char *name : { "a.jpg", "b.jpg", "c.jpg" })
            sent << session.send({ "-j", name });
        QCOMPARE(session.in_flight(), std::size_t(3));
        QCOMPARE(
            answers.wait_for(3), (QStringList { "a.jpg\n / no a.jpg", "b.jpg\n / no b.jpg", "c.jpg\n / no c.jpg" }));
        QCOMPARE(answers.ids, sent);
        QCOMPARE(QSet<CommandId>(sent.begin(), sent.end()).size(), 3);
        QCOMPARE(session.in_flight(), std::size_t(0));
        // Each file read as by a fresh ExifTool, under Kestrova's configuration.
        QCOMPARE(exiftool.received_arguments(),
            (QStringList { "-config", fresh_state_config().value(), "-stay_open", "True", "-@", "-" }));
    }

    void writes_each_command_as_lines_of_bytes() const
    {
        const StandInExifTool exiftool(stay_open_body());
        ExifToolSession session("exiftool");
        Answers answers(session);
        // The bytes FF and FE cannot occur in UTF-8, so a path that took a detour through QString
        // would arrive changed.
        session.send({ "-j", "/tmp/\xff\xfe Ünï.jpg" });
        // Written plainly, the line feed would split this path into two arguments. It goes out as
        // a C string instead, with the line feed as \n and the backslash doubled.
        session.send({ "-j", "/tmp/a\nb\\c.jpg" });
        answers.wait_for(2);
        // The stand-in records each command without -echo4, its text and -execute.
        QCOMPARE(exiftool.file("commands"),
            QByteArray("-G0:1\n-api\nlargefilesupport=1\n-j\n/tmp/\xff\xfe Ünï.jpg\n--\n"
                       "-G0:1\n-api\nlargefilesupport=1\n-j\n#[CSTR]/tmp/a\\nb\\\\c.jpg\n--\n"));
    }

    void exiftool_ending_fails_that_command_alone_data() const
    {
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<QString>("description");
        // $$ is the script's own process id, so the shell dies by a signal in the middle of its
        // reply. The next row leaves by itself at the same point, and its description lacks the
        // remark in brackets.
        QTest::newRow("crash") << QByteArray("kill -9 $$")
                               << "ExifTool stopped before it finished its reply (it crashed or was killed)";
        QTest::newRow("exit") << QByteArray("exit 1") << "ExifTool stopped before it finished its reply";
    }
    void exiftool_ending_fails_that_command_alone() const
    {
        QFETCH(QByteArray, ending);
        QFETCH(QString, description);
        const StandInExifTool exiftool(
            stay_open_body(R"(case "$*" in *end*) printf '[{"A":'; )" + ending + ";; esac; " + reply_with_path));
        ExifToolSession session("exiftool");
        Answers answers(session);
        for (const char *name : { "a.jpg", "end.jpg", "c.jpg" })
            session.send({ "-j", name });
        // The script has ended by the time c.jpg is due, so its answer must come from a process
        // started afresh.
        QCOMPARE(answers.wait_for(3),
            (QStringList { "a.jpg\n / no a.jpg", "failed: " + description, "c.jpg\n / no c.jpg" }));
    }

    void time_limit_applies_to_each_command_and_kills_what_exiftool_started() const
    {
        // The stand-in is a shell script like the wrappers some systems install: what it
        // starts is not ExifTool's own process.
        const StandInExifTool exiftool(stay_open_body(
            R"(case "$*" in *hang*) sleep 60 & echo $! > "$here/grandchild"; wait;; *slow*) sleep 0.3;; esac; )"
            + reply_with_path));
        ExifToolOptions options;
        // The three slow commands take 0.3 seconds each, 0.9 in all. They pass under 0.8 only if
        // the clock starts anew for each command instead of running from the first send().
        options.time_limit = 800ms;
        ExifToolSession session("exiftool", options);
        Answers answers(session);
        for (const char *name : { "slow1.jpg", "slow2.jpg", "slow3.jpg", "hang.jpg", "c.jpg" })
            session.send({ "-j", name });
        QCOMPARE(answers.wait_for(5),
            (QStringList { "slow1.jpg\n / no slow1.jpg", "slow2.jpg\n / no slow2.jpg", "slow3.jpg\n / no slow3.jpg",
                "failed: ExifTool did not answer within 0.8 seconds", "c.jpg\n / no c.jpg" }));
        // Left alone, the sleep would last 60 seconds, far beyond the time QTRY_VERIFY keeps
        // trying. It is polled for because it is not a child of this test, which cannot wait for
        // it directly.
        QTRY_VERIFY(process_ended(exiftool.file("grandchild")));
    }

    // Time in which ExifTool, or this program, is stopped (Ctrl+Z) for longer than the time limit
    // does not count against it. (ExifTool 13 itself ends when continued while it waits for its
    // next command, so the stand-in stands in for it here.)
    void time_while_stopped_does_not_count_data() const
    {
        QTest::addColumn<bool>("exiftool_stopped"); // else this program
        QTest::newRow("ExifTool stopped") << true;
        QTest::newRow("this program stopped") << false;
    }
    void time_while_stopped_does_not_count() const
    {
        QFETCH(bool, exiftool_stopped);
        const StandInExifTool exiftool(stay_open_body(reply_with_path));
        ExifToolOptions options;
        options.time_limit = 1s;
        ExifToolSession session(exiftool.program(), options);
        Answers answers(session);
        session.send({ "-j", "first.jpg" });
        answers.wait_for(1);
        if (exiftool_stopped)
            QVERIFY(stop_for(exiftool.file("pid").trimmed().toLongLong(), 2s));
        session.send({ "-j", "a.jpg" });
        if (!exiftool_stopped)
            QVERIFY(stop_for(0, 2s));
        QCOMPARE(answers.wait_for(2), (QStringList { "first.jpg\n / no first.jpg", "a.jpg\n / no a.jpg" }));
    }

    // An ExifTool that writes without end is stopped at the limit, and the next command goes
    // to a fresh one.
    void a_reply_beyond_the_limit_fails_that_command_alone_data() const
    {
        QTest::addColumn<QByteArray>("flood");
        QTest::newRow("without end") << QByteArray("exec cat /dev/zero");
        // This one does go on to finish its reply, but 3,000,000 bytes are over the limit of
        // 2,000,000, so a proper ending must not rescue it.
        QTest::newRow("ending, but too long") << QByteArray("head -c 3000000 /dev/zero");
    }
    void a_reply_beyond_the_limit_fails_that_command_alone() const
    {
        QFETCH(QByteArray, flood);
        const StandInExifTool exiftool(
            stay_open_body("case \"$*\" in *flood*) " + flood + ";; esac; " + reply_with_path));
        ExifToolOptions options;
        // The message counts in units of 1024 * 1024 bytes and rounds down: 2,000,000 / 1,048,576
        // is 1.9, hence "1 MB" below.
        options.reply_limit = 2'000'000;
        ExifToolSession session("exiftool", options);
        Answers answers(session);
        // The peak is reset first, or an earlier test's higher peak would hide what this one uses.
        reset_peak_memory();
        const long before = peak_memory_kb();
        session.send({ "-j", "flood.jpg" });
        session.send({ "-j", "b.jpg" });
        QCOMPARE(answers.wait_for(2),
            (QStringList {
                "failed: ExifTool's reply is larger than 1 MB, more than any file's metadata", "b.jpg\n / no b.jpg" }));
        if (peak_memory_means_something)
            QVERIFY2(peak_memory_kb() - before < 40'000, qPrintable(QString::number(peak_memory_kb() - before)));
    }

    // The flood is 100,000,000 line feeds, about 97,700 KB. Keeping them all would break the bound
    // of 40,000 KB checked at the end.
    void keeps_only_the_head_of_standard_error() const
    {
        const StandInExifTool exiftool(stay_open_body(
            R"(case "$*" in *flood*) head -c 100000000 /dev/zero | tr '\0' '\n' >&2; echo 'Error: at the end' >&2;; esac; )"
            + reply_with_path));
        ExifToolSession session("exiftool");
        Answers answers(session);
        reset_peak_memory();
        const long before = peak_memory_kb();
        session.send({ "-j", "flood.jpg" });
        // Its error line must be found again, which shows that the flood before it does not use up
        // the room for the next command's messages.
        session.send({ "-j", "b.jpg" });
        // Its "Error:" lines lie beyond the head of standard error that is kept.
        QCOMPARE(answers.wait_for(2), (QStringList { "flood.jpg\n", "b.jpg\n / no b.jpg" }));
        if (peak_memory_means_something)
            QVERIFY2(peak_memory_kb() - before < 40'000, qPrintable(QString::number(peak_memory_kb() - before)));
    }

    // The second command is known to be unwritable without asking ExifTool, yet its failure must
    // wait until a.jpg is answered, so that answers keep the order of sending.
    void a_command_that_cannot_be_written_fails_in_its_turn() const
    {
        const StandInExifTool exiftool(stay_open_body(reply_with_path));
        ExifToolSession session("exiftool");
        Answers answers(session);
        session.send({ "-j", "a.jpg" });
        // The line feed calls for a C string, and '$' rules one out, so neither form of line can
        // carry this path. The message shows the line feed as a blank.
        session.send({ "-j", "/tmp/$x\n.jpg" });
        session.send({ "-j", "c.jpg" });
        QCOMPARE(answers.wait_for(3),
            (QStringList { "a.jpg\n / no a.jpg",
                "failed: cannot hand the argument '/tmp/$x .jpg' to ExifTool in an argument file",
                "c.jpg\n / no c.jpg" }));
    }

    // Each command says that it was never run, and a command sent again tries again: whether no
    // ExifTool is found, or one is found that cannot be run.
    void without_exiftool_no_command_starts_data() const
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("failure");
        QTest::newRow("none on PATH") << QByteArray()
                                      << "could not start 'exiftool': no such program on the search path (PATH)";
        QTest::newRow("its interpreter missing")
            << QByteArray("#!/nonexistent/perl -w\nprint 1;\n")
            << "could not start 'exiftool': its script's interpreter '/nonexistent/perl' could not be started (";
    }
    void without_exiftool_no_command_starts() const
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, failure);
        ExifToolSession session("exiftool");
        Answers answers(session);
        {
            const StandInExifTool elsewhere("exit 0", true);
            QFile file(elsewhere.dir() + "/exiftool");
            if (script.isEmpty()) {
                QVERIFY(file.remove());
            } else {
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(script);
                file.close();
            }
            session.send({ "-j", "a.jpg" });
            session.send({ "-j", "b.jpg" });
            const QStringList said = answers.wait_for(2);
            QCOMPARE(said.size(), 2);
            for (const QString &text : said)
                QVERIFY2(text.startsWith("not started: " + failure), qPrintable(text));
        }
        const StandInExifTool exiftool(stay_open_body(reply_with_path));
        session.send({ "-j", "a.jpg" });
        QCOMPARE(answers.wait_for(3).last(), "a.jpg\n / no a.jpg");
    }

    // The real ExifTool, its commands sent all at once: a file that never ends (/dev/zero) fails
    // alone, whether the time limit ends it or ExifTool dies in it, and the commands that waited
    // behind it in the dead one's stream reach a fresh ExifTool and are answered once each.
    void waiting_commands_outlive_a_file_that_hangs_data() const
    {
        QTest::addColumn<bool>("kill");
        QTest::addColumn<QString>("failure");
        QTest::newRow("time limit") << false << "failed: ExifTool did not answer within 3 seconds";
        QTest::newRow("ExifTool killed")
            << true << "failed: ExifTool stopped before it finished its reply (it crashed or was killed)";
    }
    void waiting_commands_outlive_a_file_that_hangs() const
    {
        QFETCH(bool, kill);
        QFETCH(QString, failure);
        const Samples samples;
        const QStringList names { "photo.jpg", "/dev/zero", "notes.txt", "big.xmp", "photo.jpg" };
        const QStringList expected { samples.reply_alone("photo.jpg"), failure, samples.reply_alone("notes.txt"),
            samples.reply_alone("big.xmp"), samples.reply_alone("photo.jpg") };
        ExifToolOptions options;
        if (!kill)
            options.time_limit = 3s;
        ExifToolSession session("exiftool", options);
        Answers answers(session);
        QList<CommandId> sent;
        for (const QString &name : names)
            sent << session.send(
                extraction_arguments(QFile::encodeName(name.startsWith('/') ? name : samples.path(name))));
        if (kill) {
            // Once the photo is answered, ExifTool reads /dev/zero for as long as it lives.
            QCOMPARE(answers.wait_for(1), expected.first(1));
            const QList<pid_t> exiftool = running_children();
            QCOMPARE(exiftool.size(), 1);
            QCOMPARE(::kill(exiftool.front(), SIGKILL), 0);
        }
        QCOMPARE(answers.wait_for(5), expected);
        QCOMPARE(answers.ids, sent);
        QCOMPARE(session.in_flight(), std::size_t(0));
    }

    // Replies far longer than one read of the pipe, back to back in the stream, each whole and
    // apart from the next.
    void replies_longer_than_a_read_stay_apart() const
    {
        const Samples samples;
        const QStringList names { "big.xmp", "notes.txt", "big.xmp", "big.xmp", "photo.jpg" };
        QStringList expected;
        ExifToolSession session("exiftool");
        Answers answers(session);
        for (const QString &name : names) {
            expected << samples.reply_alone(name);
            session.send(extraction_arguments(QFile::encodeName(samples.path(name))));
        }
        QVERIFY(expected.first().size() > 200'000);
        QCOMPARE(answers.wait_for(5), expected);
    }

    // An ExifTool asked to end takes no more commands: one sent afterwards goes to a fresh one.
    void a_command_sent_after_asking_to_end_goes_to_a_fresh_exiftool() const
    {
        const StandInExifTool exiftool(stay_open_body(reply_with_path));
        ExifToolSession session("exiftool");
        Answers answers(session);
        session.send({ "-j", "a.jpg" });
        answers.wait_for(1);
        const QByteArray first = exiftool.file("pid");
        session.begin_ending();
        session.send({ "-j", "b.jpg" });
        QCOMPARE(answers.wait_for(2), (QStringList { "a.jpg\n / no a.jpg", "b.jpg\n / no b.jpg" }));
        QVERIFY(exiftool.file("pid") != first);
        QVERIFY(process_reaped(first));
    }

    // With whatever it left running: a wrapper may start something in the background.
    void ends_exiftool_when_it_goes() const
    {
        const StandInExifTool exiftool(R"(sleep 300 & echo $! > "$here/background"
)" + stay_open_body());
        {
            ExifToolSession session("exiftool");
            Answers answers(session);
            session.send({ "-j", "a.jpg" });
            // Waiting for the answer makes sure that the script is up and running before the
            // session is destroyed.
            answers.wait_for(1);
        }
        // This and the next check do not poll: the session's destructor must itself have waited
        // for the process. The background sleep is no child of this test, so its end is polled
        // for.
        QCOMPARE(exiftool.file("ended"), QByteArray("ended\n"));
        QVERIFY(process_reaped(exiftool.file("pid")));
        QTRY_VERIFY(process_ended(exiftool.file("background")));
    }
};

QTEST_GUILESS_MAIN(TestExifToolSession)
#include "test_exiftool_session.moc"
