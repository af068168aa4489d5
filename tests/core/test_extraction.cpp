#include "exiftool/exiftool_probe.h"
#include "exiftool/extraction.h"
#include "exiftool/file_path.h"
#include "metadata/clipboard_text.h"
#include "peak_memory.h"
#include "stand_in_exiftool_posix.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace kestrova;
using namespace std::chrono_literals;

namespace {

// Expected at the head of the argument list for extraction and for the probe alike. In an argument
// file these are the first three lines, which puts "-j" fourth and the path fifth.
const QStringList common = { "-G0:1", "-api", "largefilesupport=1" };

// Needs at least one row. A failed outcome carries its message there, a successful one the name of
// its first group, so the same helper serves both.
QString status_text(const ExtractionOutcome &outcome) { return outcome.rows.at(0).text; }

// The other options keep their defaults, and a caller may still change them, as the test with
// stopped processes does with the time limit.
ExifToolOptions through_stdin()
{
    ExifToolOptions options;
    options.arguments_through_stdin = true;
    return options;
}

// The real ExifTool behind a stand-in that tells its process id (its group's too: it execs it).
QByteArray exec_real_exiftool()
{
    const QString real = QStandardPaths::findExecutable("exiftool");
    // Within single quotes a shell treats everything but the quote itself literally, so a quote
    // closes the string, adds an escaped one and opens it again: it's becomes 'it'\''s'. "$@"
    // hands on the arguments unsplit.
    return "exec '" + QFile::encodeName(real).replace('\'', "'\\''") + "' \"$@\"";
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once for each row and reads its columns with QFETCH.
class TestExtraction : public QObject {
    Q_OBJECT

private slots:
    // A path that begins with a slash, a plain letter, a dot or an underscore is expected
    // unchanged. Other beginnings get "./" in front, which names the same file but can't be taken
    // for an option.
    void passes_the_path_as_one_argument_data() const
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/tmp/a.jpg"
                               << "/tmp/a.jpg";
        QTest::newRow("spaces and quotes") << "/tmp/my \"best\" 'shot' $HOME `x`.jpg"
                                           << "/tmp/my \"best\" 'shot' $HOME `x`.jpg";
        QTest::newRow("line feed") << "/tmp/a\nb.jpg"
                                   << "/tmp/a\nb.jpg";
        QTest::newRow("non-ASCII") << "/tmp/Ünïcødé 東京 😀.jpg"
                                   << "/tmp/Ünïcødé 東京 😀.jpg";
        QTest::newRow("markup") << "<b>x</b>.jpg"
                                << "./<b>x</b>.jpg";
        QTest::newRow("relative, plain") << "a.jpg"
                                         << "a.jpg";
        // The dash is not the first character of the argument here, so no prefix is needed.
        QTest::newRow("relative, in a folder") << "photos/-a.jpg"
                                               << "photos/-a.jpg";
        QTest::newRow("relative, hidden") << ".a.jpg"
                                          << ".a.jpg";
        QTest::newRow("relative, underscore") << "_a.jpg"
                                              << "_a.jpg";
        // Every character that makes ExifTool read an argument as an option, a comment or a
        // line to strip, and any other that is not plainly a name's.
        const QList<std::pair<const char *, QString>> leading {
            { "dash", "-" },
            { "U+2212 minus sign", QString(QChar(0x2212)) },
            { "hash", "#" },
            { "blank", " " },
            { "tab", "\t" },
            { "line feed", "\n" },
            { "carriage return", "\r" },
            { "vertical tab", "\v" },
            { "form feed", "\f" },
            { "U+0085 next line", QString(QChar(0x85)) },
            { "U+00A0 no-break space", QString(QChar(0xa0)) },
            { "U+3000 ideographic space", QString(QChar(0x3000)) },
            { "at sign", "@" },
            { "other letters", "É" },
        };
        // The dash row, for instance, passes "-@.jpg" and expects "./-@.jpg". The rest of the name
        // stays as it is, even the '@' right after the first character.
        for (const auto &[name, first] : leading)
            QTest::newRow(name) << first + "@.jpg"
                                << "./" + first + "@.jpg";
        // ExifTool takes "-" alone as its standard input, so a file of that name is reachable just
        // through a path such as "./-".
        QTest::newRow("a lone dash") << "-"
                                     << "./-";
    }
    void passes_the_path_as_one_argument() const
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const StandInExifTool exiftool;
        (void)run_extraction("exiftool", path_bytes(path));
        // The whole list is compared, so a path that a shell had split at its blanks or expanded
        // at $HOME would show up as extra or changed elements.
        QCOMPARE(exiftool.received_arguments(), (common + QStringList { "-j", expected }));
    }

    void passes_arguments_through_an_argument_file() const
    {
        // The script first reads its input to the end and saves it, then prints the reply.
        // Received input can thus be compared as a whole once the run is over.
        const StandInExifTool exiftool(R"(cat > "$here/stdin"; cat "$here/reply")");
        exiftool.set_reply(R"([{"SourceFile":"/tmp/Ünï 'x'.jpg","File:FileName":"Ünï.jpg"}])");
        const ExtractionOutcome outcome = run_extraction("exiftool", "/tmp/Ünï 'x'.jpg", through_stdin());
        // "-@ -" tells ExifTool to read its arguments from standard input, one on each line. The
        // path itself must not appear on the command line.
        QCOMPARE(exiftool.received_arguments(), (QStringList { "-@", "-" }));
        QCOMPARE(exiftool.received_input(), QByteArray("-G0:1\n-api\nlargefilesupport=1\n-j\n/tmp/Ünï 'x'.jpg\n"));
        // The key's part before the first colon becomes the group and the rest the tag:
        // "File:FileName" gives FileName under File. SourceFile has no colon and lands under
        // General.
        QCOMPARE(outcome.rows,
            (TreeRows {
                { "File", { { "FileName", "Ünï.jpg" } } }, { "General", { { "SourceFile", "/tmp/Ünï 'x'.jpg" } } } }));
    }

    // A line break, a leading blank or '#' would not survive a plain line of the argument file.
    void writes_awkward_arguments_as_c_strings_data() const
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("line");
        // The expected line holds a backslash and an 'n', two characters, where the path holds one
        // line feed. A raw line feed would end the argument there and start another.
        QTest::newRow("line feed") << "/tmp/a\nb.jpg" << QByteArray("#[CSTR]/tmp/a\\nb.jpg");
        // Once a line is written as a C string, a backslash in the name must be doubled, or
        // ExifTool would read it as the start of an escape.
        QTest::newRow("carriage return, backslash") << "/tmp/a\\.jpg\r" << QByteArray("#[CSTR]/tmp/a\\\\.jpg\\r");
        // The "./" put before an unusual first character already keeps the blank from being
        // stripped, so this line stays plain.
        QTest::newRow("leading blank") << " a.jpg" << QByteArray("./ a.jpg");
        // A tab that is not at the start survives a plain line. Just the awkward cases take the
        // C-string form.
        QTest::newRow("tab inside") << "/tmp/a\tb.jpg" << QByteArray("/tmp/a\tb.jpg");
        // A byte that ExifTool may strip as a blank, first in a name that holds '$' and '@'.
        QTest::newRow("leading 0xA0 with $ and @")
            << QString::fromLatin1("\xa0$@.jpg") << QByteArray("./\xc2\xa0$@.jpg");
    }
    void writes_awkward_arguments_as_c_strings() const
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, line);
        const StandInExifTool exiftool(R"(cat > "$here/stdin"; echo '[{}]')");
        (void)run_extraction("exiftool", path_bytes(path), through_stdin());
        QCOMPARE(exiftool.received_input().split('\n').at(4), line);
    }

    // The line feed in this name calls for a C-string line, and its '$' rules that form out, so no
    // way of writing it is left. A '$' without a line break goes into a plain line, as the table
    // above shows.
    void refuses_what_an_argument_file_cannot_carry() const
    {
        // ExifTool 12.57 garbles '$' and '@' in a C-string line.
        const StandInExifTool exiftool;
        const ExtractionOutcome outcome = run_extraction("exiftool", "/tmp/$HOME\n.jpg", through_stdin());
        // The message shows the name's line feed as a blank, which keeps the status on one line.
        QCOMPARE(status_text(outcome),
            "Failed to extract metadata: cannot hand the argument '/tmp/$HOME .jpg' to "
            "ExifTool in an argument file");
        QVERIFY(exiftool.received_arguments().isEmpty()); // never started
    }

    // Each body is a shell script, and the expected text is the first row's: a failure's message,
    // or the first group's name when the reply could be shown.
    void replies_data() const
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // The exit status alone does not make a failure, since ExifTool may exit with 1 after a
        // usable reply. File comes out first although it is the last key of this reply.
        QTest::newRow("exit status 1 with JSON is shown") << QByteArray(
            R"(echo '[{"SourceFile":"x.jpg","ExifTool:Warning":"JPEG format error","File:FileSize":"3 bytes"}]'; exit 1)")
                                                          << "File";
        // The "Error: " in front of ExifTool's line is dropped before the line is put between the
        // brackets.
        QTest::newRow("no reply, ExifTool's error line")
            << QByteArray(R"(echo 'Error: File not found - x.jpg' >&2; exit 1)")
            << "Failed to extract metadata: ExifTool gave no reply (File not found - x.jpg)";
        QTest::newRow("no reply, no error")
            << QByteArray("exit 0") << "Failed to extract metadata: ExifTool gave no reply";
        QTest::newRow("warnings on standard error do not matter")
            << QByteArray(R"(echo 'Warning: odd' >&2; echo '[]')") << "No metadata found.";
        // Columns count from 1: in [{] the closing bracket, where a key or a brace was due, is the
        // third character.
        QTest::newRow("invalid JSON")
            << QByteArray("echo '[{]'")
            << "Failed to extract metadata: invalid JSON in ExifTool's reply: syntax error at line 1, column 3";
        // The text has ten characters, so its unexpected end is reported at column 11, one past
        // the last.
        QTest::newRow("truncated reply") << QByteArray("printf '[{\"A\":\"abc'")
                                         << "Failed to extract metadata: invalid JSON in ExifTool's reply: "
                                            "the text ends before the JSON value does at line 1, column 11";
        // A pipe holds far less than 10 MB. Unless the client drains standard error while it waits
        // for the reply, the script blocks in its first command and never gets to the echo.
        QTest::newRow("10 MB on standard error before the reply")
            << QByteArray("head -c 10000000 /dev/zero | tr '\\0' e >&2; echo '[{\"SourceFile\":\"x.jpg\",\"A\":1}]'")
            << "General";
        // The half reply is invalid JSON as well, but the death of the process is the reason
        // given, as that explains the broken text.
        QTest::newRow("killed in the middle of its reply")
            << QByteArray(R"(printf '[{"A":'; kill -9 $$)")
            << "Failed to extract metadata: ExifTool stopped before it finished its reply (it crashed or was killed)";
    }
    void replies() const
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const StandInExifTool exiftool(body);
        QCOMPARE(status_text(run_extraction("exiftool", "x.jpg")), expected);
    }

    void a_reply_of_200_mb() const
    {
        // (An ordinary string: moc cannot read this one as a raw string.)
        const StandInExifTool exiftool(
            "printf '[{\"SourceFile\":\"x.jpg\",\"Big\":\"'; head -c 200000000 /dev/zero | tr '\\0' a; printf '\"}]'");
        const ExtractionOutcome outcome = run_extraction("exiftool", "x.jpg");
        QCOMPARE(outcome.rows.size(), std::size_t { 1 });
        QCOMPARE(outcome.rows[0].text, "General");
        QCOMPARE(outcome.rows[0].children.size(), std::size_t { 2 }); // and the SourceFile
        // Big comes before SourceFile because tags are sorted within their group.
        const TagRow &big = outcome.rows[0].children[0];
        QCOMPARE(big.tag, "Big");
        // The value for display stops after 200 characters and carries a mark, while whole_value()
        // still gives everything.
        QCOMPARE(big.value, QString(200, 'a') + " ... [truncated]");
        // Whole beside the cut, but not compared with a copy of 400 MB.
        QCOMPARE(big.whole_value().size(), 200'000'000);
        // With the size known to be 200,000,000, an equal count of 'a' proves that no other
        // character got in, without building a second string.
        QCOMPARE(big.whole_value().count(u'a'), 200'000'000);
    }

    // An ExifTool that writes without end is stopped at the limit, in little memory.
    void a_reply_beyond_the_limit_data() const
    {
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("description");
        // 16 * 1024 * 1024 bytes read as "16 MB" in the message, so MB there means 1024 * 1024
        // bytes.
        QTest::newRow("a small limit") << qsizetype(16 * 1024 * 1024)
                                       << "ExifTool's reply is larger than 16 MB, more than any file's metadata";
        // The limit is taken from the defaults but the text says 256 MB outright, so a changed
        // default makes this row fail.
        QTest::newRow("the viewer's") << ExifToolOptions().reply_limit
                                      << "ExifTool's reply is larger than 256 MB, more than any file's metadata";
    }
    void a_reply_beyond_the_limit() const
    {
        QFETCH(qsizetype, limit);
        QFETCH(QString, description);
        // With exec the shell becomes cat and keeps its process id, so the noted id is that of the
        // process that writes without end.
        const StandInExifTool exiftool("exec cat /dev/zero");
        ExifToolOptions options;
        options.reply_limit = limit;
        // The peak belongs to the whole process, and the test with 200 MB raises it. Without a
        // reset, growth in this run could stay hidden below that older peak.
        reset_peak_memory();
        const long before = peak_memory_kb();
        QCOMPARE(
            status_text(run_extraction("exiftool", "a.jpg", options)), "Failed to extract metadata: " + description);
        QVERIFY(process_reaped(exiftool.file("pid")));
        // The bound is in kB and allows three times the limit plus 40,000: for 16 MB that is
        // 49,152 + 40,000 = 89,152 kB. A client that went on collecting the endless output would
        // pass it.
        if (peak_memory_means_something)
            QVERIFY2(peak_memory_kb() - before < 3 * limit / 1024 + 40'000,
                qPrintable(QString::number(peak_memory_kb() - before)));
    }

    void missing_executable_data() const
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("description");
        // A bare name is looked up on PATH, while one with a slash is taken as a path, hence the
        // two different messages.
        QTest::newRow("not on PATH") << "exiftool"
                                     << "could not start 'exiftool': no such program on the search path (PATH)";
        QTest::newRow("no such file") << "bin/windows/exiftool.exe"
                                      << "could not start 'bin/windows/exiftool.exe': no such file";
    }
    void missing_executable() const
    {
        QFETCH(QString, executable);
        QFETCH(QString, description);
        const StandInExifTool elsewhere("exit 0", true);
        QFile::remove(elsewhere.dir() + "/exiftool");
        QCOMPARE(status_text(run_extraction(executable, "a.jpg")), "Failed to extract metadata: " + description);
        // The probe must report the same absence as a result, not hang or take it for an answer.
        // Its program stays empty, as nothing was found that could be started.
        const ProbeResult probe = ExifToolProbe(executable).result();
        QCOMPARE(probe.kind, ProbeResult::Kind::Failed);
        QCOMPARE(probe.program, QString());
    }

    void unusable_executable() const
    {
        const StandInExifTool exiftool("exit 0");
        const QString script = exiftool.dir() + "/exiftool";
        // Takes away the execute bits. The script is then named by its full path, since a search
        // of PATH passes over files that aren't executable.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(status_text(run_extraction(script, "a.jpg")),
            "Failed to extract metadata: could not start '" + script + "': it is not executable");
        // Directories usually carry execute bits too, so a check of those bits alone would not
        // give this reason.
        QCOMPARE(status_text(run_extraction(exiftool.dir(), "a.jpg")),
            "Failed to extract metadata: could not start '" + exiftool.dir() + "': it is a directory");
    }

    void gives_up_on_a_hang_and_reaps_exiftool() const
    {
        const StandInExifTool exiftool("exec sleep 60");
        ExifToolOptions options;
        // 300 ms appear as "0.3 seconds" in the message, and the sleep of 60 seconds is far from
        // over by then.
        options.time_limit = 300ms;
        const ExtractionOutcome outcome = run_extraction("exiftool", "/dev/zero", options);
        QCOMPARE(status_text(outcome), "Failed to extract metadata: ExifTool did not answer within 0.3 seconds");
        // It is not enough that the process was killed: its parent must also have collected it, or
        // a zombie would stay for each hang.
        QVERIFY(process_reaped(exiftool.file("pid")));
    }

    // Some systems install exiftool as a shell script that runs Perl without exec.
    void a_time_out_kills_what_exiftool_started() const
    {
        // Without exec the shell stays as the parent and sleep is its child. Killing just the
        // process that was started would leave that sleep running.
        const StandInExifTool exiftool(R"(sleep 60 & echo $! > "$here/grandchild"; wait)");
        ExifToolOptions options;
        options.time_limit = 300ms;
        QCOMPARE(run_extraction("exiftool", "a.jpg", options).kind, ExtractionOutcome::Kind::Failed);
        QVERIFY(process_reaped(exiftool.file("pid")));
        // The grandchild is no child of this program, which therefore can't wait for it. Its end
        // may show a little later, so the check is repeated until it holds.
        QTRY_VERIFY(process_ended(exiftool.file("grandchild")));
    }

    // What ExifTool, or a wrapper around it, leaves running goes when its command ends.
    void ends_what_exiftool_left_running() const
    {
        // The background sleep inherits the script's standard output and keeps the pipe open. A
        // client that waited for the end of the output, not of the command, would sit there until
        // its time limit.
        const StandInExifTool exiftool(R"(sleep 300 & echo $! > "$here/background"; cat "$here/reply")");
        exiftool.set_reply(R"([{"SourceFile":"a.jpg"}])");
        QCOMPARE(run_extraction("exiftool", "a.jpg").kind, ExtractionOutcome::Kind::Grouped);
        QTRY_VERIFY(process_ended(exiftool.file("background")));
    }

    // The viewer killed while ExifTool works leaves no ExifTool behind, even behind a wrapper
    // script that runs it without exec.
    void exiftool_dies_with_the_program_that_started_it_data() const
    {
        QTest::addColumn<QByteArray>("body");
        // Both bodies note the id of the sleep: exec keeps the shell's own id $$, while a
        // background job's id is in $!.
        QTest::newRow("ExifTool itself") << QByteArray(R"(echo $$ > "$here/exiftool"; exec sleep 60)");
        QTest::newRow("behind a wrapper") << QByteArray(R"(sleep 60 & echo $! > "$here/exiftool"; wait)");
    }
    void exiftool_dies_with_the_program_that_started_it() const
    {
        QFETCH(QByteArray, body);
        const StandInExifTool exiftool(body);
        QProcess viewer;
        // The extraction runs in a separate program, so that it can be killed without ending the
        // test itself.
        viewer.start(EXTRACT_ONE, { "a.jpg" });
        QVERIFY(viewer.waitForStarted());
        QTRY_VERIFY(!exiftool.file("exiftool").isEmpty());
        // On Unix this is SIGKILL: no destructor or handler of the killed program runs, so nothing
        // it would do on the way out can end ExifTool.
        viewer.kill();
        QVERIFY(viewer.waitForFinished());
        QTRY_VERIFY(process_ended(exiftool.file("exiftool")));
    }

    // Qt's waitForFinished answers false for a process that an event loop saw end.
    void an_end_seen_by_an_event_loop_is_no_time_out() const
    {
        const StandInExifTool exiftool(R"(echo '[{"A":1}]')");
        ExifToolClient client("exiftool");
        client.start({ "-j", "a.jpg" });
        // The wait runs an event loop for long enough that the script ends and QProcess notes it
        // before finish() is called.
        QTest::qWait(500);
        QCOMPARE(client.finish().output, QByteArray("[{\"A\":1}]\n"));
    }

    void keeps_only_the_head_of_standard_error() const
    {
        const StandInExifTool exiftool(
            R"(echo 'Error: first' >&2; head -c 100000000 /dev/zero | tr '\0' '\n' >&2; echo '[{"SourceFile":"a.jpg"}]')");
        reset_peak_memory();
        const long before = peak_memory_kb();
        QCOMPARE(run_extraction("exiftool", "a.jpg").kind, ExtractionOutcome::Kind::Grouped);
        // All of standard error would be about 97,656 kB, well above the 40,000 allowed, so
        // keeping it whole would fail here.
        if (peak_memory_means_something)
            QVERIFY2(peak_memory_kb() - before < 40'000, qPrintable(QString::number(peak_memory_kb() - before)));
        const StandInExifTool silent(R"(echo 'Error: first' >&2; head -c 100000000 /dev/zero | tr '\0' '\n' >&2)");
        QCOMPARE(status_text(run_extraction("exiftool", "a.jpg")),
            "Failed to extract metadata: ExifTool gave no reply (first)");
    }

    void a_missing_interpreter_is_named() const
    {
        const StandInExifTool exiftool;
        // Opening the existing script for writing empties it but leaves its permissions, so it
        // stays executable and the failure comes from the interpreter alone.
        QFile script(exiftool.dir() + "/exiftool");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/nonexistent/perl -w\nprint 1;\n");
        script.close();
        const QString description = status_text(run_extraction("exiftool", "a.jpg"));
        // The interpreter is named without its argument "-w". The reason in the brackets is left
        // unchecked, as just the beginning is compared.
        QVERIFY2(description.startsWith("Failed to extract metadata: could not start 'exiftool': its script's "
                                        "interpreter '/nonexistent/perl' could not be started ("),
            qPrintable(description));
    }

    void probe_data() const
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ProbeResult::Kind>("kind");
        QTest::newRow("answers") << QByteArray("echo 12.57") << ProbeResult::Kind::Answered;
        // Answered means that the program ran and ended by itself, whatever its exit status or
        // output.
        QTest::newRow("exit status 1 is an answer") << QByteArray("exit 1") << ProbeResult::Kind::Answered;
        QTest::newRow("answers late, within the limit")
            << QByteArray("sleep 1; echo 12.57") << ProbeResult::Kind::Answered;
        QTest::newRow("crashes") << QByteArray("kill -9 $$") << ProbeResult::Kind::Failed;
        QTest::newRow("never answers") << QByteArray("exec sleep 60") << ProbeResult::Kind::TimedOut;
    }
    void probe() const
    {
        QFETCH(QByteArray, body);
        QFETCH(ProbeResult::Kind, kind);
        const StandInExifTool exiftool(body);
        ExifToolOptions options;
        // Just the row that never answers gets the short limit. With 300 ms for all of them, the
        // row that answers after one second would time out.
        if (kind == ProbeResult::Kind::TimedOut)
            options.time_limit = 300ms;
        ExifToolProbe probe("exiftool", options);
        const ProbeResult result = probe.result();
        QCOMPARE(result.kind, kind);
        // The program's path is known after a crash or a time-out too, unlike for an executable
        // that could not be found.
        QCOMPARE(result.program, exiftool.program());
        QCOMPARE(result.time_limit, options.time_limit);
        QCOMPARE(exiftool.received_arguments(), (common + QStringList { "-ver" }));
        QVERIFY(process_reaped(exiftool.file("pid")));
    }

    // ExifTool's first start may take long, behind a virus scanner say: the probe waits far
    // longer than for one file.
    void probe_waits_two_minutes() const
    {
        QCOMPARE(ExifToolProbe::probe_options().time_limit, std::chrono::milliseconds(std::chrono::minutes(2)));
        // The probe gets more time but no larger reply.
        QCOMPARE(ExifToolProbe::probe_options().reply_limit, ExifToolOptions().reply_limit);
        QVERIFY(ExifToolOptions().time_limit < ExifToolProbe::probe_options().time_limit);
    }

    // Whatever a name leads to, ExifTool cannot read the argument file as the file to read: no
    // name opens its standard input.
    void real_exiftool_never_reads_its_commands_as_a_file_data() const
    {
        QTest::addColumn<QString>("name");
        for (const char *name : { "/dev/stdin", "/dev/fd/0", "/proc/self/fd/0", "link" })
            QTest::newRow(name) << QString(name);
    }
    void real_exiftool_never_reads_its_commands_as_a_file() const
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        // "link" only marks the row: the link can't be made before the temporary directory exists,
        // so the name is replaced here by that of a link with an ordinary photo's extension.
        if (name == "link") {
            name = dir.filePath("to stdin.jpg");
            QVERIFY(QFile::link("/dev/stdin", name));
        }
        const ExtractionOutcome outcome = run_extraction("exiftool", path_bytes(name), through_stdin());
        // The error may arrive as a tag in the reply or as a line on standard error, so both are
        // searched together.
        const QString said = clipboard_text(outcome.rows) + outcome.exiftool_error;
        QVERIFY2(said.contains("Error opening file"), qPrintable(said));
    }

    // Time in which ExifTool, or this program, is stopped (Ctrl+Z) for longer than the time limit
    // does not count against it: the real ExifTool answers once it runs again.
    void time_while_stopped_does_not_count_data() const
    {
        QTest::addColumn<bool>("exiftool_stopped"); // else this program
        QTest::newRow("ExifTool stopped") << true;
        QTest::newRow("this program stopped") << false;
    }
    void time_while_stopped_does_not_count() const
    {
        QFETCH(bool, exiftool_stopped);
        QTemporaryDir dir;
        const QString notes = dir.filePath("notes.txt");
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("field notes\n") > 0);
        file.close();
        const StandInExifTool exiftool(exec_real_exiftool());
        ExifToolOptions options = through_stdin();
        // The stop of 4 seconds is longer than this limit, so a clock that kept running meanwhile
        // would end the extraction.
        options.time_limit = 3s;
        // The client is used directly because the stop has to fall between start() and finish(),
        // which run_extraction() does not let a caller reach.
        ExifToolClient client(exiftool.program(), options);
        client.start(extraction_arguments(path_bytes(notes)));
        if (exiftool_stopped)
            QTRY_VERIFY(!exiftool.file("pid").isEmpty());
        QVERIFY(stop_for(exiftool_stopped ? exiftool.file("pid").trimmed().toLongLong() : 0, 4s));
        QString said;
        // A failure in finish() is thrown. Caught here, its text becomes what the check below
        // prints.
        try {
            said = QString::fromUtf8(client.finish().output);
        } catch (const ExifToolError &error) {
            said = QString::fromUtf8(error.what());
        }
        QVERIFY2(said.contains("\"File:FileType\": \"TXT\""), qPrintable(said));
    }

    // The real ExifTool on a file whose name is not ASCII, by both ways of passing arguments.
    void real_exiftool_reads_non_ascii_names_data() const
    {
        QTest::addColumn<bool>("arguments_through_stdin");
        QTest::newRow("command line") << false;
        QTest::newRow("argument file") << true;
    }
    void real_exiftool_reads_non_ascii_names() const
    {
        QFETCH(bool, arguments_through_stdin);
        QTemporaryDir dir;
        const QString path = dir.filePath("Ünïcødé 東京 #1.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hello\n");
        file.close();
        ExifToolOptions options;
        options.arguments_through_stdin = arguments_through_stdin;
        const ExtractionOutcome outcome = run_extraction("exiftool", path_bytes(path), options);
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::Grouped);
        const auto &file_rows = outcome.rows.at(0);
        QCOMPARE(file_rows.text, QString("File"));
        // The row is compared as a whole, so a name garbled on its way in or out would not be
        // found. Its tag keeps the second group, System, as the first one became the row's File.
        QVERIFY(std::find(file_rows.children.begin(), file_rows.children.end(),
                    TagRow { "System:FileName", "Ünïcødé 東京 #1.txt" })
            != file_rows.children.end());
    }
};

// Gives the tests a QCoreApplication, enough for processes and event loops, without needing a
// display.
QTEST_GUILESS_MAIN(TestExtraction)
#include "test_extraction.moc"
