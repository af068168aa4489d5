// Recorded ExifTool replies beside the text each must give, so that a change in any rule
// shows as a readable difference. KESTROVA_UPDATE_GOLDEN=1 rewrites the expected texts from
// the engine, for a change of rule made on purpose (then read the diff before committing).
#include "metadata/clipboard_text.h"
#include "metadata/outcome.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kestrova;

class TestGolden : public QObject {
    Q_OBJECT

private slots:
    void replies_data() const
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        // The tests' own recordings, and the real replies among the fuzzing seeds.
        const QDir golden(QStringLiteral(KESTROVA_GOLDEN_DIR));
        const QDir seeds(QStringLiteral(KESTROVA_FUZZ_SEED_DIR));
        const QList<QFileInfo> replies = QDir(golden.filePath(QStringLiteral("replies")))
                                             .entryInfoList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name)
            + seeds.entryInfoList({ QStringLiteral("exiftool-*.json") }, QDir::Files, QDir::Name);
        QVERIFY(!replies.isEmpty());
        for (const QFileInfo &reply : replies)
            QTest::newRow(qPrintable(reply.fileName()))
                << reply.filePath() << golden.filePath(QStringLiteral("expected/") + reply.baseName() + ".txt");
    }
    void replies() const
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QFile reply_file(reply);
        QVERIFY(reply_file.open(QIODevice::ReadOnly));
        const QByteArray bytes = reply_file.readAll();
        const QString text = clipboard_text(outcome_of_reply(std::string_view(bytes.constData(), bytes.size())).rows);
        if (qEnvironmentVariableIsSet("KESTROVA_UPDATE_GOLDEN")) {
            QFile file(expected);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
            return;
        }
        QFile expected_file(expected);
        QVERIFY2(expected_file.open(QIODevice::ReadOnly), qPrintable(expected + " is missing"));
        // Line by line, so that a failure names the first line that differs.
        QCOMPARE(text.split(u'\n'), QString::fromUtf8(expected_file.readAll()).split(u'\n'));
    }
};

QTEST_GUILESS_MAIN(TestGolden)
#include "test_golden.moc"
