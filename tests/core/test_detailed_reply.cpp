/*
 * Checks how a detailed ExifTool reply, in which a tag's value is an object with val and perhaps
 * id and num, becomes the rows to display. detailed() passes a JSON text through outcome_of_reply
 * in the Detailed form, and picture() flattens the resulting rows into lines that a failed
 * comparison can print. The tests start with well-formed tags, go on to ExifTool's own errors and
 * malformed tags, and end with replies that cover several files. Where the plain reply should give
 * the same outcome, that outcome is computed and compared instead of being written out.
 */
#include "metadata/outcome.h"

#include <QTest>

using namespace kestrova;

namespace {

// Rows as lines: a namespace alone, each tag indented below it as "tag = value", then each of
// its other texts that it has.
QStringList picture(const TreeRows &rows)
{
    QStringList lines;
    for (const TopLevelRow &row : rows) {
        lines << row.text;
        for (const TagRow &tag : row.children) {
            QString line = "  " + tag.tag + " = " + tag.value;
            // Written only when it differs from the shown value, so an expected line without
            // "whole" also asserts that nothing was cut.
            if (tag.whole_value() != tag.value)
                line += " | whole " + tag.whole_value();
            if (tag.id())
                line += " | id " + *tag.id();
            // Tests for presence, not for text: an empty raw value still writes " | raw ", which
            // sets it apart from a tag that has none.
            if (tag.raw_value())
                line += " | raw " + *tag.raw_value();
            // The first condition guards the dereferences after it.
            if (tag.raw_value() && *tag.raw_value(true) != *tag.raw_value())
                line += " | whole raw " + *tag.raw_value(true);
            lines << line;
        }
    }
    return lines;
}

// Takes the complete reply, with the array's brackets around the files' objects.
ExtractionOutcome detailed(const QByteArray &reply)
{
    return outcome_of_reply(reply.toStdString(), {}, ReplyForm::Detailed);
}

} // namespace

// Qt Test runs the private slots in order; a slot whose name ends in _data fills the table for the
// slot named without it, which then runs once for each row.
class TestDetailedReply : public QObject {
    Q_OBJECT

private slots:
    // Each tag's object unwrapped: its value as the plain reply gives it, its ID and raw value
    // beside it; every rule of the plain reply applies to what is unwrapped.
    void unwrapped_data() const
    {
        // One file's object without the surrounding brackets, which unwrapped() adds.
        QTest::addColumn<QByteArray>("metadata");
        QTest::addColumn<QStringList>("expected");
        // Both lengths lie above the 200 characters that are shown, and they differ, so a value
        // and a raw value that were mixed up would be noticed.
        const QByteArray a250(250, 'a');
        const QByteArray b230(230, 'b');
        // A key without a namespace goes under General, which comes last here although SourceFile
        // is first in the reply.
        QTest::newRow("a plain value; SourceFile stays a plain string")
            << QByteArray(R"j({"SourceFile":"a.jpg","EXIF:IFD0:Make":{"desc":"Make","id":"0x010f","val":"Kestrova"}})j")
            << QStringList { "EXIF", "  IFD0:Make = Kestrova | id 0x010f", "General", "  SourceFile = a.jpg" };
        QTest::newRow("a value with its raw value")
            << QByteArray(R"j({"EXIF:IFD0:Orientation":{"desc":"Orientation","id":"0x0112","num":1,)j"
                          R"j("val":"Horizontal (normal)"}})j")
            << QStringList { "EXIF", "  IFD0:Orientation = Horizontal (normal) | id 0x0112 | raw 1" };
        // A list becomes one line of text, its strings in single quotes and its numbers bare.
        QTest::newRow("lists in val and num")
            << QByteArray(R"j({"XMP:XMP-exif:ComponentsConfiguration":{"desc":"Components Configuration",)j"
                          R"j("id":"ComponentsConfiguration","num":[1,2,3,0],"val":["Y","Cb","Cr","-"]}})j")
            << QStringList { "XMP",
                   "  XMP-exif:ComponentsConfiguration = ['Y', 'Cb', 'Cr', '-'] | id ComponentsConfiguration | raw "
                   "[1, 2, 3, 0]" };
        // The raw value may be a string or a number, and keeps its digits: 0.004096 beside the
        // rounded 0.004. File precedes Composite in the rows although it follows it in the reply.
        QTest::newRow("numbers as raw values, decimal degrees")
            << QByteArray("{\"Composite:GPSPosition\":{\"desc\":\"GPS Position\",\"id\":\"GPSPosition\","
                          "\"num\":\"43.785594 11.234619\","
                          "\"val\":\"43 deg 47' 8.14\\\" N, 11 deg 14' 4.63\\\" E\"},"
                          R"j("Composite:Megapixels":{"id":"Megapixels","num":0.004096,"val":0.004},)j"
                          R"j("File:System:FileSize":{"id":"FileSize","num":6006,"val":"6.0 kB"}})j")
            << QStringList { "File", "  System:FileSize = 6.0 kB | id FileSize | raw 6006", "Composite",
                   "  GPSPosition = 43 deg 47' 8.14\" N, 11 deg 14' 4.63\" E | id GPSPosition | raw 43.785594 "
                   "11.234619",
                   "  Megapixels = 0.004 | id Megapixels | raw 0.004096" };
        // Without num there is no raw value, and the placeholder passes through as ordinary text.
        QTest::newRow("a binary placeholder as ExifTool writes it")
            << QByteArray(R"j({"EXIF:IFD1:ThumbnailImage":{"desc":"Thumbnail Image","id":"0x0201",)j"
                          R"j("val":"(Binary data 297 bytes, use -b option to extract)"}})j")
            << QStringList { "EXIF",
                   "  IFD1:ThumbnailImage = (Binary data 297 bytes, use -b option to extract) | id 0x0201" };
        // The lang part adds nothing to the row; the language shows only in the tag's name and ID.
        QTest::newRow("a language alternative")
            << QByteArray(R"j({"XMP:XMP-dc:Title-de":{"desc":"Title (de)","id":"title-de","lang":"de","val":"Turm"}})j")
            << QStringList { "XMP", "  XMP-dc:Title-de = Turm | id title-de" };
        // IDs that are not strings are turned into text, as -3, 12.5 and true. Canon:A also moves
        // ahead of Canon:CameraTemperature, against their order in the reply.
        QTest::newRow("IDs that are numbers or a boolean")
            << QByteArray(R"j({"MakerNotes:Canon:CameraTemperature":{"id":-3,"num":27,"val":"27 C"},)j"
                          R"j("MakerNotes:Canon:A":{"id":12.5,"val":"a"},"XMP:XMP-x:True":{"id":true,"val":"t"}})j")
            << QStringList { "MakerNotes", "  Canon:A = a | id 12.5",
                   "  Canon:CameraTemperature = 27 C | id -3 | raw 27", "XMP", "  XMP-x:True = t | id true" };
        QTest::newRow("no ID, and an empty raw value") << QByteArray(R"j({"XMP:XMP-x:A":{"num":"","val":"(none)"}})j")
                                                       << QStringList { "XMP", "  XMP-x:A = (none) | raw " };
        // Value and raw value are cut separately: 250 and 230 characters each show their first 200
        // and the truncation mark, while the full texts remain available.
        QTest::newRow("a long value and raw value cut, whole beside")
            << QByteArray(R"j({"XMP:XMP-dc:Description":{"id":"description","num":")j" + b230 + R"j(","val":")j" + a250
                   + R"j("}})j")
            << QStringList { "XMP",
                   "  XMP-dc:Description = " + QString(200, 'a') + " ... [truncated] | whole " + QString(250, 'a')
                       + " | id description | raw " + QString(200, 'b') + " ... [truncated] | whole raw "
                       + QString(230, 'b') };
        // Whether a tag is dropped depends on val: XMP:B goes because its val is empty, although
        // it has an ID and a raw value, while the number 0 counts as a value and stays.
        QTest::newRow("skipped as in the plain reply") << QByteArray(
            R"j({"ExifToolVersion":{"id":"ExifToolVersion","val":12.57},"XMP:A":{"id":"A","val":null},)j"
            R"j("XMP:B":{"id":"B","num":1,"val":""},"ExifTool:Warning":{"id":"Warning","val":"w"},)j"
            R"j("XMP:C":{"id":"C","val":0}})j") << QStringList { "XMP", "  C = 0 | id C" };
        // Make without a namespace and General:Make name the same row. The later object replaces
        // the earlier one entirely, so the raw value 1 of the first must not linger beside
        // "second".
        QTest::newRow("a later key of the same General tag wins, with its details")
            << QByteArray(R"j({"Make":{"id":"Make","num":1,"val":"first"},"General:Make":{"id":"M2","val":"second"}})j")
            << QStringList { "General", "  Make = second | id M2" };
        QTest::newRow("the parts in any order, others left out")
            << QByteArray(R"j({"XMP:A":{"val":"v","table":"T","num":2,"desc":"d","id":"A","index":3}})j")
            << QStringList { "XMP", "  A = v | id A | raw 2" };
    }
    void unwrapped() const
    {
        QFETCH(QByteArray, metadata);
        QFETCH(QStringList, expected);
        const ExtractionOutcome outcome = detailed("[" + metadata + "]");
        // Compared before the rows, since QCOMPARE leaves the function on failure and a wrong kind
        // explains wrong rows.
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::Grouped);
        QCOMPARE(picture(outcome.rows), expected);
    }

    // ExifTool's error and warning come as objects too: the error row holds the error's value, and
    // the rows of what was read follow it.
    void errors_and_warnings_as_objects() const
    {
        // The version and the warning get no row of their own, although both have a val.
        const ExtractionOutcome outcome = detailed(
            R"j([{"SourceFile":"empty.dat","ExifTool:ExifToolVersion":{"desc":"ExifTool Version Number",)j"
            R"j("id":"ExifToolVersion","val":12.57},"ExifTool:Error":{"desc":"Error","id":"Error","val":"File is empty"},)j"
            R"j("ExifTool:Warning":{"desc":"Warning","id":"Warning","val":"[minor] w"},)j"
            R"j("File:System:FileSize":{"desc":"File Size","id":"FileSize","num":0,"val":"0 bytes"}}])j");
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::Failed);
        // The bare message, without the prefix that the row's text carries.
        QCOMPARE(outcome.exiftool_error, "File is empty");
        QCOMPARE(picture(outcome.rows),
            (QStringList { "Failed to extract metadata: File is empty", "File",
                "  System:FileSize = 0 bytes | id FileSize | raw 0", "General", "  SourceFile = empty.dat" }));
    }

    // A reply asked for with IDs and raw values that is not of that form is a failure, not a guess.
    void not_of_the_form_data() const
    {
        // A complete reply this time, brackets included.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a tag that is a plain value")
            << QByteArray(R"j([{"SourceFile":"a.jpg","EXIF:IFD0:Make":"Kestrova"}])j")
            << "the tag EXIF:IFD0:Make in ExifTool's reply is a string, not an object that holds its value";
        QTest::newRow("a tag that is null") << QByteArray(R"j([{"XMP:A":null}])j")
                                            << "the tag XMP:A in ExifTool's reply is null, not an object that holds "
                                               "its value";
        // A num does not stand in for the missing val.
        QTest::newRow("an object without val")
            << QByteArray(R"j([{"File:FileType":{"desc":"File Type","id":"FileType","num":"JPEG"}}])j")
            << "the tag File:FileType in ExifTool's reply has no value (val)";
        // An error object without val supplies no message to report, so the outcome names the
        // malformed tag instead.
        QTest::newRow("ExifTool's error without val")
            << QByteArray(R"j([{"ExifTool:Error":{"id":"Error"}}])j")
            << "the tag ExifTool:Error in ExifTool's reply has no value (val)";
        QTest::newRow("an ID that is a list") << QByteArray(R"j([{"XMP:A":{"id":["A"],"val":"v"}}])j")
                                              << "the tag XMP:A in ExifTool's reply has an array for its ID";
        QTest::newRow("an ID that is null") << QByteArray(R"j([{"XMP:A":{"id":null,"val":"v"}}])j")
                                            << "the tag XMP:A in ExifTool's reply has null for its ID";
    }
    void not_of_the_form() const
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, reason);
        const ExtractionOutcome outcome = detailed(reply);
        QCOMPARE(outcome.kind, ExtractionOutcome::Kind::Failed);
        // The failure is the only row and has no children: tags that could be read, such as
        // SourceFile in the first case, are not shown beside it.
        QCOMPARE(outcome.rows, (TreeRows { { "Failed to extract metadata: " + reason, {} } }));
    }

    // The outcomes that do not depend on the tags stay those of the plain reply.
    void outcomes_beside_the_tags() const
    {
        QCOMPARE(detailed("[]"), no_metadata_outcome());
        // SourceFile is a plain string in both forms, so a reply with nothing else must give equal
        // outcomes.
        QCOMPARE(detailed(R"j([{"SourceFile":"a.jpg"}])j"), outcome_of_reply(R"j([{"SourceFile":"a.jpg"}])j"));
        QCOMPARE(detailed("{}").kind, ExtractionOutcome::Kind::NoMetadata);
        QCOMPARE(detailed("[1]").rows, outcome_of_reply("[1]").rows);
    }

    // Several files' detailed reply cuts into each file's, as a plain one does; a file whose tags
    // are not of the form fails alone.
    void a_shared_reply() const
    {
        const std::string a = R"j({"SourceFile":"a.jpg","EXIF:IFD0:Make":{"id":"0x010f","val":"Kestrova"}})j";
        // FileType is a plain string here, which the detailed form rejects.
        const std::string b = R"j({"SourceFile":"b.jpg","File:FileType":"TXT"})j";
        const std::optional<std::vector<ExtractionOutcome>> outcomes
            = outcomes_of_shared_reply("[" + a + "," + b + "]", { "a.jpg", "b.jpg" }, ReplyForm::Detailed);
        // Stops the test before the optional is dereferenced below.
        QVERIFY(outcomes);
        QCOMPARE(outcomes->at(0), detailed(QByteArray::fromStdString("[" + a + "]")));
        // The comparison above would also hold if both outcomes had lost the ID, so it is checked
        // by itself.
        QCOMPARE(*outcomes->at(0).rows.at(0).children.at(0).id(), "0x010f");
        QCOMPARE(outcomes->at(1).rows,
            (TreeRows { { "Failed to extract metadata: the tag File:FileType in ExifTool's reply is a string, not an "
                          "object that holds its value",
                {} } }));
    }
};

// Makes a main() with a QCoreApplication, so the test needs no display. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDetailedReply)
#include "test_detailed_reply.moc"
