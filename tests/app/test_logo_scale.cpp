// The logo on a scaled screen (run with QT_SCALE_FACTOR at 1, 1.5 and 2): drawn from one pixel
// of its own per pixel of the screen, while the label keeps its logical size.
#include "app/exif_viewer_app.h"
#include "scoped_current_dir.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrova;

class TestLogoScale : public QObject {
    Q_OBJECT

private slots:
    void logo_sharp_at_the_screen_scale() const
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QFINDTESTDATA("../../resources/Kestrova.png"), dir.filePath("Kestrova.png")));
        std::unique_ptr<ExifViewerApp> made;
        {
            const ScopedCurrentDir in_dir(dir.path()); // where the window finds its logo
            made = std::make_unique<ExifViewerApp>();
        }
        ExifViewerApp &window = *made;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
        QCOMPARE(window.devicePixelRatio(), scale);
        auto *logo = window.findChild<QLabel *>("logo_label");
        const QPixmap pixmap = logo->pixmap();
        QCOMPARE(pixmap.devicePixelRatio(), scale);
        QCOMPARE(pixmap.size(), QSize(qRound(80 * scale), qRound(80 * scale)));
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(80, 80));
        QCOMPARE(logo->sizeHint(), QSize(80, 80));
        QCOMPARE(logo->size(), QSize(80, 80));
    }
};

QTEST_MAIN(TestLogoScale)
#include "test_logo_scale.moc"
