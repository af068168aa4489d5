/*
 * Checks how ExifTool's JSON replies become an ExtractionOutcome: a kind, the rows to show and
 * ExifTool's own error text. Three entry points are covered: outcome_of_reply reads a reply by
 * itself, outcome_of_file_reply also holds it against the name asked for, and
 * outcomes_of_shared_reply splits one reply among several files or gives nothing at all. The
 * tables pair replies with expected rows, and much of what they pin down is which check wins when
 * several could apply.
 */
#include "metadata/outcome.h"

#include <QTest>

using namespace kestrova;

namespace {

// Needs an outcome with at least one row; a grouped outcome may have none.
QString status_text(const ExtractionOutcome &outcome) { return outcome.rows.at(0).text; }

} // namespace

class TestOutcome : public QObject {
    Q_OBJECT

private slots:
    void no_metadata_data() const
    {
        QTest::addColumn<QByteArray>("reply");
        // Zero, false, null and empty values in place of the array all mean that there is nothing
        // to show, which is not a failure. Their non-empty counterparts, such as 3, true or
        // {"a":1}, are failures in the next table.
        for (const char *reply : { "[]", "null", "0", "-0", "0.0", "false", "\"\"", "{}", " [ ]\n" })
            QTest::newRow(reply) << QByteArray(reply);
    }
    void no_metadata() const
    {
        QFETCH(QByteArray, reply);
        const ExtractionOutcome outcome = outcome_of_reply(reply.toStdString());
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::NoMetadata);
        QCOMPARE(outcome.rows, (TreeRows { { "No metadata found.", {} } }));
    }

    void failure_data() const
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error_line");
        QTest::addColumn<QString>("description");
        // A bare literal enters a table cell as QString, so the reply cells are wrapped in
        // QByteArray to match their column's type.
        QTest::newRow("empty") << QByteArray("") << ""
                               << "ExifTool gave no reply";
        QTest::newRow("blanks") << QByteArray(" \n\t") << ""
                                << "ExifTool gave no reply";
        // The error line is added in parentheses only when there is one; the two rows above end
        // without them.
        QTest::newRow("empty, with ExifTool's error") << QByteArray("") << "File not found - a.jpg"
                                                      << "ExifTool gave no reply (File not found - a.jpg)";
        // Columns count from 1: the array takes up columns 1 to 9, so the stray x is at column 10.
        QTest::newRow("invalid JSON")
            << QByteArray("[{\"a\":1}]x") << ""
            << "invalid JSON in ExifTool's reply: text after the JSON value at line 1, column 10";
        // The text has 6 characters, and the position given is the one just past its end, column
        // 7.
        QTest::newRow("cut short")
            << QByteArray("[{\"a\":") << ""
            << "invalid JSON in ExifTool's reply: the text ends before the JSON value does at line 1, column 7";
        QTest::newRow("non-empty object") << QByteArray("{\"a\":1}") << ""
                                          << "ExifTool's reply is an object, not an array";
        QTest::newRow("non-zero number") << QByteArray("3") << ""
                                         << "ExifTool's reply is a number, not an array";
        // The number is compared as it is, not cut down to an integer, or 0.5 would pass for zero
        // and mean no metadata.
        QTest::newRow("non-zero double") << QByteArray("0.5") << ""
                                         << "ExifTool's reply is a number, not an array";
        QTest::newRow("true") << QByteArray("true") << ""
                              << "ExifTool's reply is a boolean, not an array";
        QTest::newRow("non-empty string") << QByteArray("\"x\"") << ""
                                          << "ExifTool's reply is a string, not an array";
        // Null by itself means no metadata, but as the first element of an array it is a failure.
        QTest::newRow("first element null") << QByteArray("[null]") << ""
                                            << "the first element of ExifTool's reply is null, not an object";
        QTest::newRow("first element true") << QByteArray("[true]") << ""
                                            << "the first element of ExifTool's reply is a boolean, not an object";
        // The first element alone decides; the object after it does not rescue the reply.
        QTest::newRow("first element false") << QByteArray("[false, {}]") << ""
                                             << "the first element of ExifTool's reply is a boolean, not an object";
        QTest::newRow("first element a number") << QByteArray("[1]") << ""
                                                << "the first element of ExifTool's reply is a number, not an object";
        QTest::newRow("first element a string") << QByteArray("[\"s\"]") << ""
                                                << "the first element of ExifTool's reply is a string, not an object";
        QTest::newRow("first element an array") << QByteArray("[[{}]]") << ""
                                                << "the first element of ExifTool's reply is an array, not an object";
    }
    void failure() const
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error_line);
        QFETCH(QString, description);
        const ExtractionOutcome outcome = outcome_of_reply(reply.toStdString(), error_line);
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::Failed);
        QCOMPARE(outcome.rows, (TreeRows { { "Failed to extract metadata: " + description, {} } }));
    }

    void failure_text_stays_on_one_line() const
    {
        // Each CR and each LF becomes a space of its own, so the CR LF pair leaves two spaces
        // between b and c.
        QCOMPARE(status_text(failed_outcome(u"a\nb\r\nc")), QString("Failed to extract metadata: a b  c"));
    }

    void grouped_rows() const
    {
        // A key is split at its first colon: "File:System:FileName" goes under File as
        // "System:FileName". A key without a colon goes under General. The rows come out sorted by
        // group, not in the reply's order, and the second object is ignored.
        const ExtractionOutcome outcome
            = outcome_of_reply(R"([{"SourceFile":"a.jpg","File:System:FileName":"a.jpg"},{"Other":"ignored"}])");
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::Grouped);
        QCOMPARE(outcome.rows,
            (TreeRows {
                { "File", { { "System:FileName", "a.jpg" } } }, { "General", { { "SourceFile", "a.jpg" } } } }));
    }

    // A reply counts for the file that ExifTool was asked to read only when its one object names
    // that file; otherwise the file fails, saying why. A reply on its own stands for its first
    // object's file.
    void a_reply_counts_for_the_file_it_names_data() const
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error_line");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("first_row");
        const QString failed = "Failed to extract metadata: ";
        const QString folder = failed + "it changed while it was read: ExifTool read a folder";
        // On success first_row is the first group's name. The File group sorts before General,
        // which holds SourceFile.
        QTest::newRow("the file") << QByteArray(R"([{"SourceFile":"a.jpg","File:FileType":"JPEG"}])") << QString()
                                  << QByteArray("a.jpg") << "File";
        // The name asked for, followed by '/', begins the SourceFile, which shows that ExifTool
        // went into a folder of that name.
        QTest::newRow("a folder's file") << QByteArray(R"([{"SourceFile":"a.jpg/inner.jpg"}])") << QString()
                                         << QByteArray("a.jpg") << folder;
        // The folder check comes before the count of objects; otherwise this row would say that
        // the reply describes 2 files.
        QTest::newRow("a folder's files")
            << QByteArray(R"([{"SourceFile":"d/a.jpg/x.jpg"},{"SourceFile":"d/a.jpg/y.jpg"}])") << QString()
            << QByteArray("d/a.jpg") << folder;
        // With no reply there is no SourceFile to compare, so the error line's count of scanned
        // directories is what tells of a folder.
        QTest::newRow("an empty folder") << QByteArray() << QString("1 directories scanned") << QByteArray("a.jpg")
                                         << folder;
        // The name already ends in '/', so the prefix "d/" must match without a second slash being
        // added.
        QTest::newRow("a folder named with its '/'")
            << QByteArray(R"([{"SourceFile":"d/x.jpg"}])") << QString() << QByteArray("d/") << folder;
        QTest::newRow("no reply") << QByteArray() << QString("File not found - a.jpg") << QByteArray("a.jpg")
                                  << failed + "ExifTool gave no reply (File not found - a.jpg)";
        // An empty array is settled before any name is looked for, so it does not fail for naming
        // no file.
        QTest::newRow("nothing") << QByteArray("[]") << QString() << QByteArray("a.jpg") << "No metadata found.";
        QTest::newRow("two files") << QByteArray(R"([{"SourceFile":"a.jpg"},{"SourceFile":"b.jpg"}])") << QString()
                                   << QByteArray("a.jpg") << failed + "ExifTool's reply describes 2 files, not one";
        // Every element counts, whether or not it is an object: {...}, 3 and {} make 3.
        QTest::newRow("a file and something else")
            << QByteArray(R"([{"SourceFile":"a.jpg"},3,{}])") << QString() << QByteArray("a.jpg")
            << failed + "ExifTool's reply describes 3 files, not one";
        // The reply's name begins with the one asked for, but no '/' follows, so this is a
        // different file and not a folder's content.
        QTest::newRow("another file") << QByteArray(R"([{"SourceFile":"a.jpgx"}])") << QString() << QByteArray("a.jpg")
                                      << failed + "ExifTool's reply names another file";
        QTest::newRow("no file") << QByteArray(R"([{"File:FileType":"JPEG"}])") << QString() << QByteArray("a.jpg")
                                 << failed + "ExifTool's reply names no file";
        QTest::newRow("not an object") << QByteArray("[3]") << QString() << QByteArray("a.jpg")
                                       << failed + "the first element of ExifTool's reply is a number, not an object";
        // The unquoted 1e5 is compared as written. Turned into a number and back, it could become
        // 100000 and no longer match.
        QTest::newRow("a name written as a number")
            << QByteArray(R"([{"SourceFile":1e5}])") << QString() << QByteArray("1e5") << "General";
        // ExifTool writes a byte that does not belong to a UTF-8 character as '?'.
        QTest::newRow("a name that is not UTF-8") << QByteArray(R"([{"SourceFile":"d/?é?.jpg"}])") << QString()
                                                  << QByteArray("d/\xff\xc3\xa9\xfe.jpg") << "General";
        QTest::newRow("another name that is not UTF-8")
            << QByteArray(R"([{"SourceFile":"d/?b.jpg"}])") << QString() << QByteArray("d/\xff\xfe.jpg")
            << failed + "ExifTool's reply names another file";
        // Only \xff is a stray byte here; \xc3\xa9 is a valid é. The name would be written
        // "?é.jpg", and a '?' must not match a byte of a valid character.
        QTest::newRow("'?' for a letter")
            << QByteArray(R"([{"SourceFile":"???.jpg"}])") << QString() << QByteArray("\xff\xc3\xa9.jpg")
            << failed + "ExifTool's reply names another file";
        // The bytes ED A0 80 have the shape of a three-byte character but encode a surrogate,
        // which UTF-8 does not allow, so each of them counts as stray.
        QTest::newRow("'?' for each byte of a surrogate")
            << QByteArray(R"([{"SourceFile":"???.jpg"}])") << QString() << QByteArray("\xed\xa0\x80.jpg") << "General";
    }
    void a_reply_counts_for_the_file_it_names() const
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error_line);
        QFETCH(QByteArray, name);
        QFETCH(QString, first_row);
        const ExtractionOutcome outcome = outcome_of_file_reply(reply.toStdString(), error_line, name.toStdString());
        QCOMPARE(outcome.rows.at(0).text, first_row);
        // Without a name to hold it against, a reply with two objects is accepted and its first
        // object used; the "two files" row above fails with the same reply. This check uses no
        // fetched value, so it simply repeats for each row.
        QCOMPARE(outcome_of_reply(R"([{"SourceFile":"a.jpg"},{"SourceFile":"b.jpg"}])").rows,
            (TreeRows { { "General", { { "SourceFile", "a.jpg" } } } }));
    }

    // ExifTool's own error, in whichever part of its group, makes the error row; what ExifTool
    // read of the file follows it, and the rest of its group, warnings included, stays out.
    void exiftool_error_data() const
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("namespaces");
        QTest::newRow("file is empty") << QByteArray(
            R"([{"File:FileSize":"0 bytes","ExifTool:Error":"File is empty"}])")
                                       << "File is empty" << QStringList { "File" };
        // The group's name is matched without regard to case.
        QTest::newRow("the group in other letters")
            << QByteArray(R"([{"EXIFTOOL:Error":"Unknown file type"}])") << "Unknown file type" << QStringList {};
        // A value that is not a string is turned into text, here a list with its string in single
        // quotes.
        QTest::newRow("not a string") << QByteArray(R"([{"exiftool:Error":["a",1]}])") << "['a', 1]" << QStringList {};
        QTest::newRow("a line feed in it") << QByteArray(R"([{"ExifTool:Error":"a\nb"}])") << "a b" << QStringList {};
        // Parts may stand between the group and the tag: the key counts when its first part is
        // ExifTool and its last is Error.
        QTest::newRow("named after the part that read")
            << QByteArray(R"([{"File:FileType":"PLIST","ExifTool:PLIST:Error":"Error reading binary PLIST file"}])")
            << "Error reading binary PLIST file" << QStringList { "File" };
        QTest::newRow("deeper, in other letters")
            << QByteArray(R"([{"exifTOOL:a:b:Error":"x"}])") << "x" << QStringList {};
        // The two GIF tags share one row, and the rows after the error are sorted, so File
        // precedes GIF although it was read later. The warning gets no row.
        QTest::newRow("with the tags read before it")
            << QByteArray(R"([{"ExifTool:Error":"File format error","GIF:GIFVersion":"89a","GIF:ImageWidth":64,)"
                          R"("File:FileType":"GIF","ExifTool:Warning":"w"}])")
            << "File format error" << QStringList { "File", "GIF" };
        // The reply's order decides, not the alphabet, which would put "ExifTool:Error" first.
        QTest::newRow("the first of two")
            << QByteArray(R"([{"ExifTool:PLIST:Error":"one","ExifTool:Error":"two"}])") << "one" << QStringList {};
    }
    void exiftool_error() const
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        QFETCH(QStringList, namespaces);
        const ExtractionOutcome outcome = outcome_of_reply(reply.toStdString());
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::Failed);
        QCOMPARE(outcome.rows.at(0), (TopLevelRow { "Failed to extract metadata: " + error, {} }));
        QStringList shown;
        // Starts at 1 because row 0 is the error itself, checked above to have no children.
        for (std::size_t i = 1; i < outcome.rows.size(); ++i) {
            shown << outcome.rows[i].text;
            QVERIFY(!outcome.rows[i].children.empty());
        }
        QCOMPARE(shown, namespaces);
        QVERIFY(!outcome.exiftool_error.isEmpty());
    }

    void no_exiftool_error_data() const
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("namespaces");
        // A warning does not make the file fail, and its group is left out of the rows all the
        // same.
        QTest::newRow("a warning") << QByteArray(R"([{"ExifTool:Warning":"JPEG format error","File:FileType":"JPEG"}])")
                                   << QStringList { "File" };
        // Error counts only in ExifTool's own group. The key without a group goes under General,
        // which sorts before XMP.
        QTest::newRow("another group's Error")
            << QByteArray(R"([{"XMP:Error":"x","Error":"y"}])") << QStringList { "General", "XMP" };
        QTest::newRow("a longer tag") << QByteArray(R"([{"ExifTool:ErrorCount":"1"}])") << QStringList {};
        // Error must be the last part and match it whole: here it stands in the middle of one key,
        // and the other ends in Errors. The group stays hidden, so no rows are left.
        QTest::newRow("Error not last") << QByteArray(R"([{"ExifTool:Error:x":"1","ExifTool:PLIST:Errors":"2"}])")
                                        << QStringList {};
        QTest::newRow("a warning of a part") << QByteArray(R"([{"ExifTool:PLIST:Warning":"w"}])") << QStringList {};
        QTest::newRow("a group named like it")
            << QByteArray(R"([{"ExifToolX:PLIST:Error":"x"}])") << QStringList { "ExifToolX" };
        // An error without text is no error: an empty string or null leaves the outcome grouped.
        QTest::newRow("empty") << QByteArray(R"([{"ExifTool:Error":""}])") << QStringList {};
        QTest::newRow("null") << QByteArray(R"([{"ExifTool:Error":null}])") << QStringList {};
    }
    void no_exiftool_error() const
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, namespaces);
        const ExtractionOutcome outcome = outcome_of_reply(reply.toStdString());
        // The kind stays Grouped even where the hidden group was all there was and no row is left.
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::Grouped);
        QCOMPARE(outcome.exiftool_error, QString());
        QStringList shown;
        for (const TopLevelRow &row : outcome.rows)
            shown << row.text;
        QCOMPARE(shown, namespaces);
    }

    void one_empty_object_gives_no_rows() const
    {
        // An array with one empty object is grouped with no rows, whereas a bare {} gives the row
        // "No metadata found."
        const ExtractionOutcome outcome = outcome_of_reply("[{}]");
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::Grouped);
        QVERIFY(outcome.rows.empty());
    }

    // A reply for several files is each file's own only when it holds one object for each, in
    // their order, naming its file; anything else could hand one file another's text.
    void shared_reply_data() const
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("cut");
        const QByteArray a
            = "{\"SourceFile\":\"a.jpg\",\"EXIF:IFD0:Make\":\"Kestrova\",\"ExifTool:Error\":\"File is empty\"}";
        // The file's name holds quotes, which JSON escapes. It matches dir/b "x".jpg only after
        // the escapes are decoded.
        const QByteArray b = "{\"SourceFile\":\"dir/b \\\"x\\\".jpg\",\"File:FileType\":\"TXT\"}";
        QTest::newRow("one object for each, in order") << "[" + a + ",\n" + b + "]\n" << true;
        QTest::newRow("the objects the other way round") << "[" + b + "," + a + "]" << false;
        QTest::newRow("one object short") << "[" + a + "]" << false;
        QTest::newRow("one object too many") << "[" + a + "," + b + "," + b + "]" << false;
        // The count is right, but the second object names the first file again, so position and
        // name must both agree.
        QTest::newRow("a file named twice") << "[" + a + "," + a + "]" << false;
        QTest::newRow("an object without SourceFile") << "[" + a + ",{\"File:FileType\":\"TXT\"}]" << false;
        // The right name inside an array does not count as a name.
        QTest::newRow("SourceFile not a text") << "[" + a + ",{\"SourceFile\":[\"dir/b \\\"x\\\".jpg\"]}]" << false;
        QTest::newRow("not an object") << "[" + a + ",\"dir/b \\\"x\\\".jpg\"]" << false;
        QTest::newRow("not an array") << a << false;
        // Dropping 3 characters ends the text inside the string "TXT", so no complete JSON value
        // is left even though the first object is whole.
        QTest::newRow("cut short") << "[" + a + "," + b.chopped(3) << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    // A name that ExifTool 12 writes as a JSON number or literal is compared by the text it
    // was written with.
    void shared_reply_names_a_file_by_its_text_data() const
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("source_file");
        QTest::addColumn<bool>("cut");
        QTest::newRow("an integer") << QByteArray("12") << QByteArray("12") << true;
        QTest::newRow("another integer's digits") << QByteArray("012") << QByteArray("12") << false;
        QTest::newRow("a number with an exponent") << QByteArray("1e5") << QByteArray("1e5") << true;
        QTest::newRow("the same number, written otherwise") << QByteArray("100000") << QByteArray("1e5") << false;
        QTest::newRow("a fraction") << QByteArray("1.50") << QByteArray("1.50") << true;
        QTest::newRow("the same fraction, written otherwise") << QByteArray("1.5") << QByteArray("1.50") << false;
        QTest::newRow("true") << QByteArray("true") << QByteArray("true") << true;
        // Literals are matched without regard to case, since the reply's true may stand for a file
        // named True. The whole name must still match, as "trues" below shows.
        QTest::newRow("True, written in lower case") << QByteArray("True") << QByteArray("true") << true;
        QTest::newRow("FALSE, written in lower case") << QByteArray("FALSE") << QByteArray("false") << true;
        QTest::newRow("the other literal") << QByteArray("true") << QByteArray("false") << false;
        QTest::newRow("more than the literal") << QByteArray("trues") << QByteArray("true") << false;
        QTest::newRow("null names no file") << QByteArray("null") << QByteArray("null") << false;
        // In quotes the value is an ordinary string, so its decoded text 12 is compared.
        QTest::newRow("a text") << QByteArray("12") << QByteArray("\"12\"") << true;
    }
    void shared_reply_names_a_file_by_its_text() const
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, source_file);
        QFETCH(bool, cut);
        // source_file is inserted as raw JSON, so its quotes, or their absence, decide whether the
        // parser sees a string, a number or a literal.
        const QByteArray reply
            = R"([{"SourceFile":"a.jpg"},{"SourceFile":)" + source_file + R"(,"File:FileType":"TXT"}])";
        // The first object always matches its file, so the result depends on the second name
        // alone.
        QCOMPARE(outcomes_of_shared_reply(reply.toStdString(), { "a.jpg", name.toStdString() }).has_value(), cut);
    }

    void shared_reply() const
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, cut);
        // The names must be given in the order in which the reply is expected to list its objects.
        const std::optional<std::vector<ExtractionOutcome>> outcomes
            = outcomes_of_shared_reply(reply.toStdString(), { "a.jpg", "dir/b \"x\".jpg" });
        QCOMPARE(outcomes.has_value(), cut);
        // A refused reply holds no outcomes at all, not even for the objects that matched, so
        // there is nothing to look into below.
        if (!cut)
            return;
        QCOMPARE(outcomes->size(), std::size_t(2));
        // Each file must get just what its object would give in a reply of its own. That includes
        // the error, which belongs to a.jpg and must not reach the second file.
        QCOMPARE(outcomes->at(0),
            outcome_of_reply(
                "[{\"SourceFile\":\"a.jpg\",\"EXIF:IFD0:Make\":\"Kestrova\",\"ExifTool:Error\":\"File is empty\"}]"));
        QCOMPARE(outcomes->at(0).exiftool_error, QString("File is empty"));
        QCOMPARE(
            outcomes->at(1), outcome_of_reply("[{\"SourceFile\":\"dir/b \\\"x\\\".jpg\",\"File:FileType\":\"TXT\"}]"));
    }
};

// Makes a main() that needs no display. The .moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOutcome)
#include "test_outcome.moc"
