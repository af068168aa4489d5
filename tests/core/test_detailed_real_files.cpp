// The real ExifTool's replies with IDs and raw values ("-l -H -j") on files of many kinds made
// here, beside its plain replies ("-j") to the same files: unwrapped, they are the plain replies,
// key for key, in the same order, value for value, and give the same rows.
#include "exiftool/exiftool_client.h"
#include "exiftool/extraction.h"
#include "metadata/json_reader.h"
#include "metadata/outcome.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrova;

namespace {

// Nine times 44 characters and 21 more make 417, well beyond the 200 at which a shown value is
// cut, so that a_photo can tell the cut value from the whole one.
const QString caption = QString("A kestrel hovering over the meadow at dawn, ").repeated(9) + "by the river Kandahar";

// True only if the program started, ended by itself within 60 seconds and returned 0. Its error
// output goes straight to the test's own, where it explains a failed step.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One ExifTool run reads all the paths, so the reply is a single JSON array with an object for
// each file. The paths are relative and need the current directory that initTestCase sets.
std::string reply_of(const QByteArrayList &paths, ReplyForm form)
{
    ExifToolClient client("exiftool");
    return client.execute(reply_form_arguments(form) + QByteArrayList { "-q", "-j" } + paths).output.toStdString();
}

// The rows with nothing but what the plain reply gives.
TreeRows plain_part(TreeRows rows)
{
    // Each tag is built anew by tag_row with its ID and raw value left empty. The uncut value is
    // kept, since the plain reply gives that as well.
    for (TopLevelRow &row : rows)
        for (TagRow &tag : row.children)
            tag = tag_row(tag.tag, tag.value, { tag.texts ? tag.texts->value_uncut : QString(), {}, {}, {} });
    return rows;
}

// The first tag of that name in a row of that namespace, or null. The pointer leads into the
// outcome's own rows, so the outcome must outlive it; never pass a temporary whose tag is used
// later.
const TagRow *find_tag(const ExtractionOutcome &outcome, QStringView ns, QStringView tag)
{
    for (const TopLevelRow &row : outcome.rows)
        if (row.text == ns)
            for (const TagRow &child : row.children)
                if (child.tag == tag)
                    return &child;
    return nullptr;
}

} // namespace

// The test functions share the files and the two replies that initTestCase makes once, and leave
// them unchanged.
class TestDetailedRealFiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the test functions and skips them if a check fails here, so they
    // can count on the files being there.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // From here on the files go by their bare names, for the tools run here, for both replies
        // and for the run in a_photo.
        QVERIFY(QDir::setCurrent(dir_.path()));
        // The input format has to come before the "-i" it applies to, so it is put ahead of the
        // caller's arguments.
        const auto ffmpeg = [](QStringList arguments) {
            return run("ffmpeg", QStringList { "-loglevel", "error", "-f", "lavfi" } + arguments);
        };
        QVERIFY(run("convert", { "-size", "320x240", "gradient:navy-cyan", "photo.jpg" }));
        QVERIFY(run("convert", { "-size", "32x24", "xc:red", "thumb.jpg" }));
        // A "#" after a tag name writes the number itself: Orientation is stored as 6, which
        // ExifTool shows as "Rotate 90 CW". Tags given twice become lists, and the long caption,
        // the other languages and the thumbnail bring in values of further shapes.
        QVERIFY(run("exiftool",
            { "-q", "-overwrite_original", "-charset", "utf8", "-Make=Kestrova Optics", "-Model=KV-1",
                "-Artist=Zoë Ångström", "-ExposureTime=1/250", "-FNumber=2.8", "-ISO=200", "-Orientation#=6",
                "-ColorSpace#=1", "-GPSLatitude=43.785594", "-GPSLatitudeRef=N", "-GPSLongitude=11.234619",
                "-GPSLongitudeRef=E", "-GPSAltitude=34", "-XMP-dc:Subject=kestrel", "-XMP-dc:Subject=meadow",
                "-XMP-dc:Title=Hover", "-XMP-dc:Title-de=Rüttelflug", "-XMP-dc:Description=" + caption,
                "-IPTC:Keywords=kestrel", "-IPTC:Keywords=bird", "-ThumbnailImage<=thumb.jpg", "photo.jpg" }));
        // Made after the photo has its tags, since the XMP file takes them from it.
        QVERIFY(run("exiftool", { "-q", "-o", "photo.xmp", "photo.jpg" }));
        QVERIFY(run("convert", { "-size", "16x16", "xc:red", "image.png" }));
        QVERIFY(run("exiftool", { "-q", "-q", "-overwrite_original", "-PNG:Comment=red", "image.png" }));
        QVERIFY(run("convert", { "-size", "64x64", "plasma:fractal", "image.gif" }));
        QVERIFY(run("convert", { "-size", "16x16", "xc:green", "-compress", "lzw", "image.tif" }));
        QVERIFY(run("convert", { "-size", "16x16", "xc:green", "image.webp" }));
        QVERIFY(run("convert", { "-size", "16x16", "xc:green", "image.bmp" }));
        QVERIFY(ffmpeg({ "-i", "color=c=teal:s=64x64:d=1", "-pix_fmt", "yuv420p", "clip.mp4" }));
        QVERIFY(ffmpeg({ "-i", "color=c=teal:s=64x64:d=1", "clip.mov" }));
        QVERIFY(ffmpeg({ "-i", "color=c=teal:s=64x64:d=1", "-metadata", "title=Clip", "clip.mkv" }));
        QVERIFY(ffmpeg({ "-i", "color=c=teal:s=64x64:d=1", "-c:v", "mjpeg", "clip.avi" }));
        QVERIFY(ffmpeg({ "-i", "sine=d=1", "-metadata", "artist=Field Team", "sound.mp3" }));
        QVERIFY(ffmpeg({ "-i", "sine=d=1", "sound.wav" }));
        QVERIFY(ffmpeg({ "-i", "sine=d=1", "sound.flac" }));
        write("notes.txt", "field notes\n");
        write("empty.dat", {});
        QFile gif("image.gif");
        QVERIFY(gif.open(QIODevice::ReadOnly));
        write("cut.gif", gif.read(gif.size() / 2)); // ExifTool's error beside the tags it read
        for (const char *name : { "photo.jpg", "photo.xmp", "image.png", "image.gif", "image.tif", "image.webp",
                 "image.bmp", "clip.mp4", "clip.mov", "clip.mkv", "clip.avi", "sound.mp3", "sound.wav", "sound.flac",
                 "notes.txt", "empty.dat", "cut.gif" }) {
            // Ahead, so that reading the file leaves it (relatime) and both replies show one.
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // An access time an hour ahead is later than the file's modification and change times,
            // with which relatime compares it. Otherwise the first run's reading could move the
            // date that the second run reports.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileAccessTime));
            // The order here is the order of the files in both replies; the tests match them by
            // index.
            paths_ << name;
        }
        plain_ = reply_of(paths_, ReplyForm::Plain);
        detailed_ = reply_of(paths_, ReplyForm::Detailed);
    }

    void same_keys_order_and_values()
    {
        const JsonDocument plain = decode_json(plain_);
        // Not const, as unwrapping changes the decoded objects in place. The decoded values view
        // the text of detailed_, which must stay as it is meanwhile.
        JsonDocument detailed = decode_json(detailed_);
        const auto &plain_files = std::get<JsonArray>(plain.root.data);
        auto &detailed_files = std::get<JsonArray>(detailed.root.data);
        // A failed comparison returns from the function, so the loop below can use one index for
        // both arrays and for paths_.
        QCOMPARE(detailed_files.size(), plain_files.size());
        QCOMPARE(detailed_files.size(), static_cast<std::size_t>(paths_.size()));
        std::size_t tags = 0;
        std::size_t raw_values = 0;
        for (std::size_t i = 0; i < plain_files.size(); ++i) {
            const auto &plain_tags = std::get<JsonObject>(plain_files[i].data);
            auto &detailed_tags = std::get<JsonObject>(detailed_files[i].data);
            // Puts the bare value in place of each wrapped one and returns the details in step
            // with the tags: details[t] belongs to detailed_tags[t].
            const std::vector<TagDetails> details = unwrap_detailed_tags(detailed_tags);
            QCOMPARE(detailed_tags.size(), plain_tags.size());
            for (std::size_t t = 0; t < plain_tags.size(); ++t) {
                const auto &[key, value] = plain_tags[t];
                QCOMPARE(detailed_tags[t].first, key);
                // A plain condition instead of QCOMPARE, so that the failure names the key and the
                // file.
                if (!(detailed_tags[t].second == value))
                    QFAIL(qPrintable(QString::fromStdString(std::string(key)) + " of " + paths_[i]));
                // SourceFile is the one key without an ID; any other tag lacking one fails here.
                QCOMPARE(details[t].id.has_value(), key != "SourceFile");
                raw_values += details[t].raw ? 1 : 0;
            }
            tags += plain_tags.size();
        }
        // Keeps the comparison from passing on next to nothing, as it would if both replies held
        // little more than file names. Over 17 files, 500 tags are about 29 each.
        QVERIFY(tags > 500);
        QVERIFY(raw_values > 50);
    }

    // The same rows, each tag with its ID and, where ExifTool gives one, its raw value; ExifTool's
    // error as in the plain reply.
    void same_rows()
    {
        std::vector<std::string> names;
        for (const QByteArray &path : paths_)
            names.push_back(path.toStdString());
        // The views point into the strings of names, so they are made only after the last
        // push_back, which could still move the strings.
        const std::vector<std::string_view> views(names.begin(), names.end());
        const std::optional<std::vector<ExtractionOutcome>> plain = outcomes_of_shared_reply(plain_, views);
        const std::optional<std::vector<ExtractionOutcome>> detailed
            = outcomes_of_shared_reply(detailed_, views, ReplyForm::Detailed);
        // Both are checked before at() is called on what they hold.
        QVERIFY(plain && detailed);
        for (std::size_t i = 0; i < names.size(); ++i) {
            QCOMPARE(detailed->at(i).kind, plain->at(i).kind);
            QCOMPARE(detailed->at(i).exiftool_error, plain->at(i).exiftool_error);
            // plain_part works on a copy, so the detailed rows keep their IDs and raw values.
            QCOMPARE(plain_part(detailed->at(i).rows), plain->at(i).rows);
        }
        QCOMPARE(plain->at(static_cast<std::size_t>(paths_.indexOf("empty.dat"))).exiftool_error, "File is empty");
        QVERIFY(!plain->at(static_cast<std::size_t>(paths_.indexOf("cut.gif"))).exiftool_error.isEmpty());
    }

    // What a user looks for: the orientation's ID and number, the position in decimal degrees, the
    // caption whole; the tags that have no raw value of their own show none.
    void a_photo()
    {
        const ExtractionOutcome photo = run_extraction("exiftool", "photo.jpg", {}, ReplyForm::Detailed);
        const TagRow *orientation = find_tag(photo, u"EXIF", u"IFD0:Orientation");
        // find_tag gives null for a missing tag, so each pointer is checked before its first use.
        QVERIFY(orientation);
        QCOMPARE(orientation->value, "Rotate 90 CW");
        QCOMPARE(*orientation->id(), "0x0112");
        QCOMPARE(*orientation->raw_value(), "6");
        const TagRow *position = find_tag(photo, u"Composite", u"GPSPosition");
        QVERIFY(position);
        // The raw position is latitude and longitude in decimal degrees, as written above, with a
        // space between.
        QCOMPARE(*position->raw_value(), "43.785594 11.234619");
        const TagRow *description = find_tag(photo, u"XMP", u"XMP-dc:Description");
        QVERIFY(description);
        QCOMPARE(description->whole_value(), caption);
        QCOMPARE(description->value, caption.left(200) + " ... [truncated]");
        // A tag whose raw value would say nothing new has none; being cut for display does not
        // give it one.
        QVERIFY(!description->raw_value());
        const TagRow *make = find_tag(photo, u"EXIF", u"IFD0:Make");
        QVERIFY(make);
        QCOMPARE(*make->id(), "0x010f");
        QVERIFY(!make->raw_value());
        QCOMPARE(find_tag(photo, u"XMP", u"XMP-dc:Title-de")->value, "Rüttelflug");
        // With no uncut value, ID or raw value to keep, the tag has no texts at all.
        QVERIFY(!find_tag(photo, u"General", u"SourceFile")->texts);
    }

private:
    // The file is closed as it goes out of scope, so its bytes are written out before a later step
    // reads it.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Holds the files for as long as the test object lives, and removes them with it.
    QTemporaryDir dir_;
    QByteArrayList paths_;
    std::string plain_; // the replies, which decoded values view
    std::string detailed_;
};

QTEST_GUILESS_MAIN(TestDetailedRealFiles)
#include "test_detailed_real_files.moc"
