// The fixed-size window on a desktop: its fit to a Wayland screen, where Qt knows neither the
// panels nor a title bar that the compositor draws, and a title bar that offers no maximizing.
#include "app/fixed_window.h"

#include <QTest>
#include <QWidget>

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
