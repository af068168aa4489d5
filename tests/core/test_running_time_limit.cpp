/*
 * Tests a limit that counts the time a process runs, and the check for a stopped process. The
 * limit reads a clock that the test moves by hand, so 40 s pass at once, while the processes are
 * real `sleep` commands held by signals. A limit is started with a process id; then the clock
 * moves and a tick follows, which says whether the time is used up.
 */
#include "exiftool/exiftool_process.h"

#include <QProcess>
#include <QTest>

#include <csignal>

using namespace kestrova;
using namespace std::chrono;
using namespace std::chrono_literals;

class TestRunningTimeLimit : public QObject {
    Q_OBJECT

private slots:
    // A limit of one second over a clock that the test moves: each row the steps between ticks.
    void counts_only_running_time_data() const
    {
        QTest::addColumn<QList<int>>("steps"); // milliseconds before each tick
        QTest::addColumn<bool>("exiftool_stopped");
        QTest::addColumn<bool>("expired");
        const QList<int> ten_ticks(10, 100);
        QTest::newRow("ticks add up") << ten_ticks << false << true;
        QTest::newRow("short of the limit") << QList<int>(9, 100) << false << false;
        QTest::newRow("many short reads") << QList<int>(1000, 1) << false << true;
        // Two late steps must add up to the full second, so a gap of 600 ms cannot be cut down to
        // 100 ms.
        QTest::newRow("ticks late under load") << QList<int>(2, 600) << false << true;
        // The nine short steps make 900 ms, so the 40 s gap must add less than 100 ms; the tenth
        // short step of the next row then reaches 1 s.
        QTest::newRow("this program stopped for 40 s")
            << (QList<int>(5, 100) << 40'000 << QList<int>(4, 100)) << false << false;
        QTest::newRow("and running on after") << (QList<int>(5, 100) << 40'000 << QList<int>(5, 100)) << false << true;
        QTest::newRow("ExifTool stopped") << QList<int>(100, 100) << true << false;
    }
    void counts_only_running_time() const
    {
        QFETCH(QList<int>, steps);
        QFETCH(bool, exiftool_stopped);
        QFETCH(bool, expired);
        QProcess exiftool;
        exiftool.start("sleep", { "60" });
        QVERIFY(exiftool.waitForStarted());
        if (exiftool_stopped) {
            QCOMPARE(::kill(static_cast<pid_t>(exiftool.processId()), SIGSTOP), 0);
            // The stop may show a little after the signal is sent, so the test polls; ticks taken
            // earlier could count as running time.
            QTRY_VERIFY(process_is_stopped(exiftool.processId()));
        }
        steady_clock::time_point now {};
        RunningTimeLimit limit(1s, [&now] { return now; });
        limit.start(exiftool.processId());
        bool said_expired = false;
        for (const int step : steps) {
            now += milliseconds(step);
            said_expired = limit.tick();
        }
        QCOMPARE(said_expired, expired);
        QCOMPARE(limit.expired(), expired);
        // SIGKILL ends a stopped process too, so no SIGCONT is needed first.
        exiftool.kill();
        exiftool.waitForFinished();
    }

    void waits_a_tick_at_most() const
    {
        steady_clock::time_point now {};
        RunningTimeLimit limit(250ms, [&now] { return now; });
        limit.start(0);
        QCOMPARE(limit.until_next_tick(), RunningTimeLimit::tick_interval);
        now += 200ms;
        limit.tick();
        QCOMPARE(limit.until_next_tick(), 50ms);
        // 200 ms and 100 ms pass the limit of 250 ms, yet the wait must stay above zero.
        now += 100ms;
        QVERIFY(limit.tick());
        QVERIFY(limit.until_next_tick() > 0ms);
    }

    void tells_a_stopped_process() const
    {
        QProcess process;
        process.start("sleep", { "60" });
        QVERIFY(process.waitForStarted());
        const auto pid = static_cast<pid_t>(process.processId());
        QVERIFY(!process_is_stopped(pid));
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QTRY_VERIFY(process_is_stopped(pid));
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QTRY_VERIFY(!process_is_stopped(pid));
        process.kill();
        process.waitForFinished();
        QVERIFY(!process_is_stopped(pid)); // gone
        QVERIFY(!process_is_stopped(0));
    }
};

QTEST_GUILESS_MAIN(TestRunningTimeLimit)
#include "test_running_time_limit.moc"
