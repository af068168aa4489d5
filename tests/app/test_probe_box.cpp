/*
 * Checks the message box built from a probe result: whether there is one at all, then its title,
 * icon, button and wording. One test goes through probe_box with three result kinds; the other
 * calls exiftool_not_answering_box directly and compares the full text for different limits. Each
 * _data function fills the table that Qt Test feeds, row by row, to the test of the same name.
 */
#include "app/boxes.h"
#include "exiftool/exiftool_probe.h"

#include <QDir>
#include <QMessageBox>
#include <QTest>

using namespace kestrova;
using namespace std::chrono_literals;

// The box that start-up shows for each result of the ExifTool probe.
class TestProbeBox : public QObject {
    Q_OBJECT

private slots:
    void box_for_each_result_data() const
    {
        QTest::addColumn<ProbeResult::Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QMessageBox::Icon>("icon");
        // The empty title stands for "no box"; the test returns before it compares this row's
        // icon.
        QTest::newRow("answered: none") << ProbeResult::Kind::Answered << QString() << QMessageBox::NoIcon;
        QTest::newRow("missing or unusable: not found")
            << ProbeResult::Kind::Failed << "ExifTool Not Found" << QMessageBox::Critical;
        QTest::newRow("no answer in time: not answering")
            << ProbeResult::Kind::TimedOut << "ExifTool Did Not Answer" << QMessageBox::Warning;
    }
    void box_for_each_result() const
    {
        QFETCH(ProbeResult::Kind, kind);
        QFETCH(QString, title);
        QFETCH(QMessageBox::Icon, icon);
        const auto box = probe_box({ kind, "/opt/exif tool/exiftool", probe_time_limit });
        QCOMPARE(box == nullptr, title.isEmpty());
        if (!box)
            return;
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(box->icon(), icon);
        QCOMPARE(box->parentWidget(), nullptr);
        // Plain text keeps a path with characters such as < or & from being read as markup.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        QCOMPARE(box->text().contains("did not answer"), kind == ProbeResult::Kind::TimedOut);
        // Checked in one direction only: a box for another kind must not mention the limit.
        QVERIFY(!box->text().contains("2 minutes") || kind == ProbeResult::Kind::TimedOut);
    }

    void not_answering_names_the_program_and_the_limit_data() const
    {
        QTest::addColumn<std::chrono::milliseconds>("limit");
        QTest::addColumn<QString>("said");
        // The conversion is needed: a cell must have exactly its column's type, and 2min is
        // std::chrono::minutes.
        QTest::newRow("two minutes") << std::chrono::milliseconds(2min) << "2 minutes";
        QTest::newRow("one minute") << std::chrono::milliseconds(1min) << "1 minute";
        QTest::newRow("seconds") << std::chrono::milliseconds(1500ms) << "1.5 seconds";
    }
    void not_answering_names_the_program_and_the_limit() const
    {
        QFETCH(std::chrono::milliseconds, limit);
        QFETCH(QString, said);
        const QString program = "C:/Program Files/Kestrova/bin/windows/exiftool.exe";
        const auto box = exiftool_not_answering_box(program, limit);
        // The path is expected with native separators: backslashes on Windows, unchanged
        // elsewhere.
        QCOMPARE(box->text(),
            "ExifTool did not answer within " + said + ":\n" + QDir::toNativeSeparators(program)
                + "\n\nIt was found and started, but its first start can be slow, for instance while a virus "
                  "scanner checks its files. Each file you choose starts it again.");
        // Never the words of the box for a missing ExifTool.
        QVERIFY(!box->text().contains("preinstalled"));
        QVERIFY(!box->windowTitle().contains("Not Found"));
    }
};

QTEST_MAIN(TestProbeBox)
#include "test_probe_box.moc"
