// The fixed-size window on a desktop: its fit to a Wayland screen, where Qt knows neither the
// panels nor a title bar that the compositor draws, its fit made again as it comes onto another
// screen and as its screen changes, and a title bar that offers no maximizing. On two screens
// side by side (two_screens.json): 1920 x 1080, and 1024 x 600 to its right.
#include "app/fixed_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace kestrova;

namespace {

// What Qt makes of a screen of `native` pixels at `scale`, in its logical pixels.
QRect logical(QSize native, qreal scale)
{
    return QRect(0, 0, qRound(native.width() / scale), qRound(native.height() / scale));
}

QMargins logical(const QMargins &native, qreal scale)
{
    return QMargins(qRound(native.left() / scale), qRound(native.top() / scale), qRound(native.right() / scale),
        qRound(native.bottom() / scale));
}

} // namespace

class TestFixedWindow : public QObject {
    Q_OBJECT

private slots:
    void wayland_fitting_size_data() const
    {
        QTest::addColumn<QSize>("screen"); // in the output's pixels
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QMargins>("frame"); // the title bar and border Qt draws, in the output's pixels
        QTest::addColumn<QRect>("available"); // what the compositor says, if anything, in Qt's pixels
        QTest::addColumn<QSize>("expected");
        const QMargins drawn(3, 30, 3, 3); // Qt's own title bar
        // 614 high, less the panels' 44 and a title bar of 40: the tree gives up 170.
        QTest::newRow("1366x768 at 1.25") << QSize(1366, 768) << 1.25 << drawn << QRect() << QSize(800, 530);
        QTest::newRow("1024x600") << QSize(1024, 600) << 1.0 << drawn << QRect() << QSize(800, 516);
        QTest::newRow("1920x1080 at 1.5") << QSize(1920, 1080) << 1.5 << drawn << QRect() << QSize(800, 636);
        QTest::newRow("1920x1080 at 2") << QSize(1920, 1080) << 2.0 << drawn << QRect() << QSize(800, 456);
        QTest::newRow("room to spare") << QSize(2560, 1440) << 1.0 << drawn << QRect() << QSize(800, 700);
        QTest::newRow("just enough") << QSize(808, 784) << 1.0 << drawn << QRect() << QSize(800, 700);
        QTest::newRow("narrow") << QSize(800, 1280) << 1.0 << drawn << QRect() << QSize(792, 700);
        // Drawn by the compositor, the title bar is not in Qt's frame: its allowance stays.
        QTest::newRow("the compositor's title bar")
            << QSize(1366, 768) << 1.0 << QMargins() << QRect() << QSize(800, 684);
        QTest::newRow("a larger title bar")
            << QSize(1366, 768) << 1.0 << QMargins(5, 50, 5, 5) << QRect() << QSize(800, 669);
        // Room that the compositor made known is taken as it is, less the title bar.
        QTest::newRow("room from the compositor")
            << QSize(1366, 768) << 1.0 << drawn << QRect(0, 32, 1366, 736) << QSize(800, 696);
        QTest::newRow("a tiny screen") << QSize(640, 80) << 1.0 << drawn << QRect() << QSize(632, 0);
    }
    void wayland_fitting_size() const
    {
        QFETCH(QSize, screen);
        QFETCH(qreal, scale);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(QSize, expected);
        const QRect geometry = logical(screen, scale);
        QCOMPARE(kestrova::wayland_fitting_size(
                     QSize(800, 700), logical(frame, scale), geometry, available.isNull() ? geometry : available),
            expected);
    }

    // Moved onto the small screen, the window shrinks to fit it and lies inside it; back on the
    // large one, it has its whole size again. A change of the screen it is on fits it again, a
    // change of another does not.
    void the_fit_follows_the_screen() const
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        const QSize wanted(800, 700);
        QWidget window;
        window.setFixedSize(wanted);
        fit_to_screen(window, wanted);
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), wanted);

        window.move(2000, 100);
        QTRY_COMPARE(window.screen(), screens[1]);
        const QSize small
            = fitting_size(wanted, window.windowHandle()->frameMargins(), screens[1]->availableGeometry());
        QVERIFY(small.height() < wanted.height());
        QTRY_COMPARE(window.size(), small);
        QTRY_VERIFY(screens[1]->availableGeometry().contains(window.frameGeometry()));

        window.move(100, 100);
        QTRY_COMPARE(window.screen(), screens[0]);
        QTRY_COMPARE(window.size(), wanted);

        window.setFixedSize(300, 200);
        emit screens[1]->geometryChanged(screens[1]->geometry());
        QCOMPARE(window.size(), QSize(300, 200));
        emit screens[0]->availableGeometryChanged(screens[0]->availableGeometry());
        QCOMPARE(window.size(), wanted);
    }

    // No maximize button in the window's hints, and a maximizing that comes all the same is taken
    // back, leaving the size as it was.
    void the_window_stays_unmaximized() const
    {
        QWidget window;
        window.setFixedSize(400, 300);
        make_unmaximizable(window);
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(!window.isMaximized());
        QCOMPARE(window.size(), QSize(400, 300));
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestFixedWindow)
#include "test_fixed_window.moc"
