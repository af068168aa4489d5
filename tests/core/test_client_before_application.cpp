// ExifTool started before the application object exists, as the viewer starts the file it is
// opened with, and waited for in the event loop afterwards: nothing of the event loop watches its
// process, and when_finished still hears of its reply, its flood and its end.
#include "exiftool/exiftool_client.h"
#include "stand_in_exiftool_posix.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>

using namespace kestrova;

namespace {

const QByteArray reply = R"([{"SourceFile":"a.jpg","File:FileType":"JPEG"}])";

// A stand-in and its client, started at once.
struct Started {
    Started(const QByteArray &body, qsizetype reply_limit)
        : exiftool(body)
    {
        exiftool.set_reply(reply);
        ExifToolOptions options;
        options.reply_limit = reply_limit;
        client.emplace(exiftool.program(), options);
        client->start({ "-j", "a.jpg" });
    }
    StandInExifTool exiftool;
    std::optional<ExifToolClient> client;
};

// Each case's client, started before the application object.
std::map<QString, std::unique_ptr<Started>> started;

const std::map<QString, std::pair<QByteArray, qsizetype>> cases {
    { "answers a moment later", { R"(sleep 0.2; cat "$here/reply")", 1024 * 1024 } },
    { "has ended already", { R"(cat "$here/reply")", 1024 * 1024 } },
    { "tells an error and no reply", { R"(echo "Error: File not found - a.jpg" >&2; exit 1)", 1024 * 1024 } },
    { "floods beyond the reply limit", { R"sh(exec yes "$(cat "$here/reply")")sh", 1024 * 1024 } },
};

} // namespace

class TestClientBeforeApplication : public QObject {
    Q_OBJECT

private slots:
    void when_finished_hears_it_data() const
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // the reply, its error line, or what finish throws
        QTest::newRow("a reply") << "answers a moment later" << QString::fromUtf8(reply);
        QTest::newRow("ended before the loop") << "has ended already" << QString::fromUtf8(reply);
        QTest::newRow("an error") << "tells an error and no reply"
                                  << "File not found - a.jpg";
        QTest::newRow("a flood") << "floods beyond the reply limit" << reply_too_large_description(1024 * 1024);
    }
    void when_finished_hears_it() const
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        ExifToolClient &client = *started.at(name)->client;
        QEventLoop loop;
        bool heard = false;
        client.when_finished([&] {
            heard = true;
            loop.quit();
        });
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit); // rather than hang
        loop.exec();
        QVERIFY(heard);
        try {
            const ExifToolReply answer = client.finish();
            QCOMPARE(answer.output.isEmpty() ? answer.error_line : QString::fromUtf8(answer.output), expected);
        } catch (const ExifToolError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), expected);
        }
    }
};

int main(int argc, char *argv[])
{
    for (const auto &[name, body_and_limit] : cases)
        started.emplace(name, std::make_unique<Started>(body_and_limit.first, body_and_limit.second));
    QCoreApplication application(argc, argv);
    TestClientBeforeApplication test;
    const int failures = QTest::qExec(&test, argc, argv);
    started.clear();
    return failures;
}

#include "test_client_before_application.moc"
