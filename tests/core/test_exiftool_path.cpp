/*
 * Checks which ExifTool program is run and how an installed package is recognised. The choice is
 * tested through exiftool_path_for, which receives the system's name and the state of the disk as
 * arguments, so the Windows cases run on any platform. The remaining tests look at the real
 * process and at a package laid out in a temporary directory.
 */
#include "exiftool/exiftool_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrova;

using OptionalDir = std::optional<QString>;
// Lets QTest::addColumn and QFETCH carry the optional; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(OptionalDir)

namespace {

// What a development run in the test's working directory (without bin/windows/exiftool.exe)
// runs, and where a package keeps its resources relative to its programs' directory.
#if defined(Q_OS_WIN)
const QString development_run_exiftool = QStringLiteral("exiftool.exe");
// Here the resources directory is bin itself.
const QString resources_from_bin = QStringLiteral(".");
#else
const QString development_run_exiftool = QStringLiteral("exiftool");
const QString resources_from_bin = QStringLiteral("../share/kestrova");
#endif

} // namespace

class TestExifToolPath : public QObject {
    Q_OBJECT

private slots:
    void decision_data() const
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<OptionalDir>("resource_dir");
        QTest::addColumn<bool>("relative_path_exists");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Linux, development run") << "Linux" << OptionalDir {} << false << "exiftool";
        // Outside Windows neither the relative path nor a resource directory changes the answer.
        QTest::newRow("Linux, development run, relative path there") << "Linux" << OptionalDir {} << true << "exiftool";
        QTest::newRow("Linux, packaged") << "Linux" << OptionalDir { "/usr/share/kestrova" } << true << "exiftool";
        QTest::newRow("Darwin, packaged") << "Darwin" << OptionalDir { "/Applications/K" } << false << "exiftool";
        QTest::newRow("Windows, development run, relative path there")
            << "Windows" << OptionalDir {} << true << "bin\\windows\\exiftool.exe";
        QTest::newRow("Windows, development run, elsewhere") << "Windows" << OptionalDir {} << false << "exiftool.exe";
        // The packaged path is returned although the flag is false, since the flag concerns only
        // the relative path.
        QTest::newRow("Windows, packaged, file not tested")
            << "Windows" << OptionalDir { "C:\\Program Files\\Kestrova" } << false
            << "C:\\Program Files\\Kestrova\\bin\\windows\\exiftool.exe";
        // The separator already there must not be doubled.
        QTest::newRow("Windows, packaged, trailing separator")
            << "Windows" << OptionalDir { "D:\\Kestrova\\" } << true << "D:\\Kestrova\\bin\\windows\\exiftool.exe";
    }
    void decision() const
    {
        QFETCH(QString, system);
        QFETCH(OptionalDir, resource_dir);
        QFETCH(bool, relative_path_exists);
        QFETCH(QString, expected);
        QCOMPARE(exiftool_path_for(system, resource_dir, relative_path_exists), expected);
    }

    void this_run_is_a_development_run() const
    {
        QVERIFY(!packaged_resource_dir().has_value());
        QCOMPARE(EXIFTOOL_PATH(), development_run_exiftool);
    }

    void package_found_beside_the_executable() const
    {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath("bin"));
        const QString bin = prefix.filePath("bin");
        // Resolves the "..", so that prefix/bin/../share/kestrova becomes prefix/share/kestrova,
        // the form compared at the end.
        const QString resources = QDir::cleanPath(bin + u'/' + resources_from_bin);
        QVERIFY(!resource_dir_beside(bin).has_value());

        // mkpath also succeeds when the directory exists already, as it does where resources is
        // bin.
        QVERIFY(QDir().mkpath(resources));
        QVERIFY(!resource_dir_beside(bin).has_value()); // a directory alone is no package
        QFile marker(resources + u'/' + QLatin1String(package_marker));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        // Nothing was written: the marker counts by its presence, not its content.
        marker.close();
        QCOMPARE(resource_dir_beside(bin), OptionalDir { QDir::toNativeSeparators(resources) });
    }
};

QTEST_GUILESS_MAIN(TestExifToolPath)
#include "test_exiftool_path.moc"
