/*
 * Tests the viewer window from the outside: a shell script stands in for ExifTool, and an injected
 * chooser stands in for the file dialog in nearly every test that reads a file. Choosing a file
 * returns only once ExifTool has answered or been stopped, so tests of the result can compare the
 * tree, the label and the clipboard straight afterwards. Tests of the wait itself work from a
 * timer inside that call: the script writes `working` and holds on, the timer's action looks at
 * the window or sends it input, then creates `go` to let the script answer. An action that neither
 * creates `go` nor stops ExifTool or destroys the window would leave the call waiting.
 */
#include "active_window.h"
#include "app/boxes.h"
#include "app/exif_viewer_app.h"
#include "app/fixed_window.h"
#include "metadata/clipboard_text.h"
#include "scoped_current_dir.h"
#include "stand_in_exiftool_posix.h"
#include "tree_picture.h"
#include "version.h"
#include "window_parts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <optional>

using namespace kestrova;

// QTest::addColumn and QFETCH carry their values as QVariant, so the outcomes in
// status_rows_span_both_columns need a registered type. The macro specialises a Qt template and
// has to stand outside every namespace.
Q_DECLARE_METATYPE(kestrova::ExtractionOutcome)

namespace {

// The part before the first colon becomes the top row and the rest the tag's name:
// "EXIF:GPS:GPSLatitude" ends up as "GPS:GPSLatitude" under EXIF. SourceFile has no colon and goes
// under General, while the ExifTool version gets no row at all.
const char *photo_reply = R"([{"SourceFile":"/p/a.jpg","ExifTool:ExifToolVersion":12.57,"File:System:FileName":"a.jpg",
    "EXIF:GPS:GPSLatitude":"52 deg","XMP:XMP-dc:Subject":["x","y"],"Composite:GPSPosition":"52 deg N",
    "File:FileType":"JPEG"}])";

// Runs `inspect` on the next modal dialog once it is shown, then closes it.
void on_next_modal(const std::function<void(QMessageBox *)> &inspect)
{
    // Call this before the dialog opens: opening it blocks the caller, and the zero timer then
    // fires in the dialog's own event loop.
    QTimer::singleShot(0, [inspect] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failed check returns from this lambda only, so a test has to notice for itself that
        // `inspect` never ran.
        QVERIFY(box != nullptr);
        inspect(box);
        // This runs even after a failed check in `inspect`, which leaves only `inspect`; otherwise
        // the dialog would stay open and hold the test.
        box->accept();
    });
}

// A click on `button`, waiting to be delivered.
void post_click(QWidget *button)
{
    // The position is given twice, in the button's own coordinates and, through mapToGlobal, in
    // the screen's.
    const QPointF centre = QRectF(button->rect()).center();
    // A button clicks on the release, so both events are needed, in this order. postEvent takes
    // ownership of them, hence no delete. The buttons held are those after the event: the left one
    // for the press, none for the release.
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease })
        QCoreApplication::postEvent(button,
            new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
}

// A press of the space bar on `button`, waiting to be delivered.
void post_space_key(QWidget *button)
{
    // A push button clicks when the space bar is let go, so the press alone would do nothing.
    // Posting leaves both keys in the queue until an event loop runs, which is what the tests of
    // dropped input need.
    for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease })
        QCoreApplication::postEvent(button, new QKeyEvent(type, Qt::Key_Space, Qt::NoModifier, " "));
}

// ExifTool answers at once, but for b.jpg, on which it holds on (beside a child of its own, whose
// process id it writes to `child`) until the file `go` is there, having written `working`; the
// files' replies tell them apart, each naming its file. It writes `runs` a line for each run.
const QByteArray holding_on_b = R"(echo ran >> "$here/runs"
    for argument; do file=$argument; done
    case $file in
    */b.jpg)
        sleep 600 & echo $! > "$here/child"
        echo > "$here/working"
        while [ ! -e "$here/go" ]; do sleep 0.01; done
        printf '[{"SourceFile":"%s","File:FileType":"PNG"}]' "$file" ;;
    *) printf '[{"SourceFile":"%s","File:FileType":"JPEG"}]' "$file" ;;
    esac)";

// b.jpg's rows as holding_on_b gives them.
const QStringList b_rows { "File", "  FileType = PNG", "General", "  SourceFile = /p/b.jpg" };

// A shown and active window that has read /p/a.jpg with `exiftool`; `open` reads another file as
// if it had been chosen in the dialog, and returns once ExifTool has answered.
struct ShownFile {
    explicit ShownFile(const StandInExifTool &exiftool)
        : exiftool_(exiftool)
    {
        // The chooser captures `this`, so the object must stay where it was built.
        window.set_file_chooser([this](auto...) {
            // The constructor's own read already counts as one, so a test that opens one more file
            // expects 2.
            ++dialogs;
            return chosen;
        });
        // Activation comes before the first read, as shortcuts and keyboard focus need an active
        // window.
        show_active(window);
        // With holding_on_b this returns without a `go` file, because that script holds on for
        // b.jpg alone, and `working` is still unwritten when the test takes over.
        open("/p/a.jpg");
    }
    void open(const QString &path)
    {
        // Set before select_file, whose call to the chooser hands this value back.
        chosen = path;
        window.select_file();
    }

    const StandInExifTool &exiftool_;
    ExifViewerApp window;
    QString chosen;
    int dialogs = 0;
};

// Calls `action` once, from the event loop, as soon as `exiftool` has written `working` and
// `ready`, if given, holds.
std::unique_ptr<QTimer> when(
    const StandInExifTool &exiftool, std::function<void()> action, std::function<bool()> ready = {})
{
    // The caller owns the timer and has to keep it in a variable until the extraction is over;
    // dropping the result destroys the timer and `action` never runs.
    auto timer = std::make_unique<QTimer>();
    // The lambda holds a plain pointer to its own timer, since the unique_ptr is handed to the
    // caller. `exiftool` is captured by reference and must outlive the timer.
    QObject::connect(timer.get(), &QTimer::timeout,
        [&exiftool, timer = timer.get(), action = std::move(action), ready = std::move(ready)] {
            // A bare `echo >` writes one line feed, so the file is non-empty as soon as the script
            // has got that far; until then each tick just returns and tries again.
            if (exiftool.file("working").isEmpty() || (ready && !ready()))
                return;
            // Stopped before the action, which may run the event loop itself; a further tick in
            // there would call it a second time.
            timer->stop();
            action();
        });
    timer->start(10);
    return timer;
}

// Calls `painted` as the file label or the tree's rows are painted.
class PaintWatch : public QObject {
public:
    PaintWatch(const ExifViewerApp &window, std::function<void()> painted)
        : painted_(std::move(painted))
    {
        file_label(window)->installEventFilter(this);
        // A tree paints its rows on its viewport, so a filter on the tree widget itself would miss
        // them.
        result_tree(window)->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter runs ahead of the widget, so `painted_` sees the label and rows that are
        // about to be drawn. One refresh of the window can call it more than once, for the label
        // and for the rows.
        if (event->type() == QEvent::Paint)
            painted_();
        // Returning true would swallow the event and the widget would never be painted.
        return false;
    }

private:
    std::function<void()> painted_;
};

} // namespace

// QTest runs the private slots one by one. A slot ending in _data fills a table first, and the
// slot of the same name then runs once for each of its rows, reading the columns with QFETCH.
// Nearly every test builds its own window, so little passes between them but application-wide
// state such as the clipboard, which tests set themselves where it matters.
class TestViewer : public QObject {
    Q_OBJECT

private slots:
    void window_facts() const
    {
        ExifViewerApp window;
        window.show();
        // The layout has settled only once the window is on screen, and the positions below are
        // read from it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString("Kestrova (v%1)").arg(kestrova::version_major));
        QCOMPARE(window.size(), QSize(800, 700));
        // The minimum and maximum equal the size, so neither the user nor a long label can resize
        // the window.
        QCOMPARE(window.minimumSize(), QSize(800, 700));
        QCOMPARE(window.maximumSize(), QSize(800, 700));

        // Found by type alone, so this relies on the header being the first horizontal layout in
        // the window; the widgets are found by object name.
        auto *header = window.findChild<QHBoxLayout *>();
        auto *logo = window.findChild<QLabel *>("logo_label");
        auto *title = window.findChild<QLabel *>("title_label");
        auto *select = window.findChild<QPushButton *>("select_button");
        auto *help = window.findChild<QPushButton *>("help_button");
        auto *copy = window.findChild<QPushButton *>("copy_button");
        QVERIFY(header && logo && title && select && help && copy);
        QVERIFY(file_label(window) && result_tree(window));

        // Top to bottom: the header, the select button, the file label, the tree, Help and copy;
        // 10 pixels more than the layout's own spacing after each of the first three.
        const int spacing = window.layout()->spacing();
        // QRect::bottom() is top + height - 1, hence the extra 1: a widget at top 0 with height 20
        // has its bottom at 19, and one below it at top 26 leaves a gap of 26 - 19 - 1 = 6 pixels.
        const auto gap
            = [](const QRect &above, const QWidget *below) { return below->geometry().top() - above.bottom() - 1; };
        QCOMPARE(gap(header->geometry(), select), spacing + 10);
        QCOMPARE(gap(select->geometry(), file_label(window)), spacing + 10);
        QCOMPARE(gap(file_label(window)->geometry(), result_tree(window)), spacing + 10);
        QCOMPARE(gap(result_tree(window)->geometry(), help), spacing);
        QCOMPARE(gap(help->geometry(), copy), spacing);

        // The header: logo, then title, side by side and centred as a whole.
        QCOMPARE(header->indexOf(logo), 0);
        QCOMPARE(header->indexOf(title), 1);
        // The alignment belongs to the item in the outer layout, not to the header's own layout,
        // so it is looked up by index there.
        QCOMPARE(window.layout()->itemAt(window.layout()->indexOf(header))->alignment(), Qt::AlignCenter);
        QCOMPARE(title->text(), QString("Kestrova"));
        QCOMPARE(title->styleSheet(), QString("font-size: 24px; font-weight: bold;"));

        QCOMPARE(select->text(), QString("Select Image or Video"));
        QCOMPARE(window.layout()->itemAt(window.layout()->indexOf(select))->alignment(), Qt::AlignCenter);
        // Being centred in the layout keeps the button at its size hint instead of stretching it
        // across the window.
        QCOMPARE(select->width(), select->sizeHint().width());

        QCOMPARE(file_label(window)->text(), QString("No file selected"));
        QCOMPARE(file_label(window)->alignment(), Qt::AlignCenter);
        // Plain text keeps a file name that contains markup readable as it is; choosing_a_file
        // uses such a name.
        QCOMPARE(file_label(window)->textFormat(), Qt::PlainText);

        QCOMPARE(result_tree(window)->columnCount(), 2);
        QCOMPARE(result_tree(window)->headerItem()->text(0), QString("Tag"));
        QCOMPARE(result_tree(window)->headerItem()->text(1), QString("Value"));
        QCOMPARE(result_tree(window)->columnWidth(0), 300);
        // With sorting off the rows stay in the order the outcome gives them, File first, which a
        // sort by tag would undo.
        QVERIFY(!result_tree(window)->isSortingEnabled());
        QCOMPARE(result_tree(window)->topLevelItemCount(), 0);

        QCOMPARE(help->text(), QString("Help"));
        QCOMPARE(help->toolTip(), QString("Show Log Folder Location Guide"));
        QCOMPARE(help->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(help->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

        QCOMPARE(copy->text(), QString("Copy Output to Clipboard"));
        // Compared with a fresh button's policy rather than a fixed value, as the default is Qt's
        // to choose.
        QCOMPARE(copy->sizePolicy(), QPushButton().sizePolicy());
        // The Help and copy buttons span the window's width; the select button does not.
        QCOMPARE(help->width(), result_tree(window)->width());
        QCOMPARE(copy->width(), result_tree(window)->width());
        QVERIFY(select->width() < help->width());
    }

    void logo_and_icon_from_the_working_directory() const
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QFINDTESTDATA("../../resources/Kestrova.png"), dir.filePath("Kestrova.png")));
        QVERIFY(QFile::copy(QFINDTESTDATA("../../resources/Kestrova.ico"), dir.filePath("Kestrova.ico")));
        // The directory has to change before the window is built, because the constructor is where
        // it looks for both files.
        const ScopedCurrentDir in_dir(dir.path());
        ExifViewerApp window;
        auto *logo = window.findChild<QLabel *>("logo_label");
        // The window is never shown here, so isVisible() would be false for every widget;
        // isHidden() tells whether the logo itself was hidden.
        QVERIFY(!logo->isHidden());
        QCOMPARE(logo->pixmap().size(), QSize(80, 80));
        QVERIFY(!window.windowIcon().isNull());
    }

    void no_logo_and_no_icon_elsewhere() const
    {
        QTemporaryDir dir;
        const ScopedCurrentDir in_dir(dir.path());
        ExifViewerApp window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *logo = window.findChild<QLabel *>("logo_label");
        QVERIFY(logo->isHidden());
        // An icon made from the name of a file that does not exist need not be null, so the test
        // asks for its sizes instead.
        QVERIFY(window.windowIcon().availableSizes().isEmpty());
        // The title alone stands centred.
        auto *title = window.findChild<QLabel *>("title_label");
        // The title's centre is mapped into the window's coordinates, as the title's own position
        // is relative to its parent. One pixel either way is allowed for rounding: 399 to 401 in a
        // window 800 wide.
        const int centre = title->mapTo(&window, title->rect().center()).x();
        QVERIFY2(qAbs(centre - window.width() / 2) <= 1, qPrintable(QString::number(centre)));
    }

    void prepared_before_the_probe_answers_yet_hidden() const
    {
        // Positions are relative to the parent widget, so two windows at different places on the
        // screen still give equal lists.
        const auto geometries = [](const ExifViewerApp &window) {
            QList<QRect> all;
            for (const char *name : { "logo_label", "title_label", "select_button", "file_label", "result_tree",
                     "help_button", "copy_button" })
                all.append(window.findChild<QWidget *>(name)->geometry());
            return all;
        };
        ExifViewerApp prepared;
        prepare_to_show(prepared);
        // A window handle exists only once the native window has been created; it is there
        // although neither the widget nor the handle is visible.
        QVERIFY(prepared.windowHandle() != nullptr);
        QVERIFY(!prepared.isVisible());
        QVERIFY(!prepared.windowHandle()->isVisible());
        // Taken before the window is shown, so that the later comparison would catch any move that
        // showing causes.
        const QList<QRect> laid_out = geometries(prepared);

        // Laid out already as a window shown at once is, and showing it later changes nothing.
        ExifViewerApp plain;
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QCOMPARE(laid_out, geometries(plain));
        prepared.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prepared));
        QCOMPARE(geometries(prepared), laid_out);
    }

    void choosing_a_file() const
    {
        const StandInExifTool exiftool;
        // The reply has to name the file chosen, or the window would report a reply for another
        // file. The markup in the name checks that label, tree and clipboard show it literally.
        exiftool.set_reply(QByteArray(photo_reply).replace("/p/a.jpg", "/p/<b>a</b>.jpg"));
        ExifViewerApp window;
        // "unset" cannot be mistaken for an empty string, so the checks below prove that the
        // window passed an empty directory and an empty first filter.
        QString caption, directory = "unset", filter, selected = "unset";
        QWidget *parent = nullptr;
        window.set_file_chooser([&](QWidget *p, const QString &c, const QString &d, const QString &f, QString *s) {
            parent = p;
            caption = c;
            directory = d;
            filter = f;
            selected = *s;
            return QString("/p/<b>a</b>.jpg");
        });
        window.select_file();
        QCOMPARE(parent, &window);
        QCOMPARE(caption, QString("Select Image or Video"));
        QCOMPARE(directory, QString());
        // The images and videos first, as the default; then every type the desktop offers
        // Kestrova for, camera raw files and HEIC among them; then every file.
        const QStringList filters = filter.split(";;");
        QCOMPARE(filters.size(), 3);
        QCOMPARE(
            filters[0], QString("Images and Videos (*.jpg *.jpeg *.png *.tiff *.bmp *.gif *.mp4 *.mov *.avi *.mkv)"));
        QVERIFY2(filters[1].startsWith("All Images and Videos (") && filters[1].endsWith(')'), qPrintable(filters[1]));
        QCOMPARE(filters[2], QString("All Files (*)"));
        QCOMPARE(selected, QString());
        // The expected list is built from the packaging file itself, so a type added there but not
        // in the dialog, or the reverse, fails the test.
        QFile types(QFINDTESTDATA("../../packaging/file-types"));
        QVERIFY(types.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList listed;
        // The extension is a line's first word: a line "heic image/heic" gives "*.heic". Blank
        // lines and comments are skipped, and an extension listed twice counts once, at its first
        // place.
        for (const QString &line : QString::fromUtf8(types.readAll()).split('\n'))
            if (!line.isEmpty() && !line.startsWith('#') && !listed.contains("*." + line.section(' ', 0, 0)))
                listed << "*." + line.section(' ', 0, 0);
        // Guards against a list that was read wrongly or came out empty, before it is used as the
        // standard.
        QVERIFY(listed.contains("*.heic") && listed.contains("*.cr3") && listed.contains("*.webp"));
        // Takes what follows the first "(" and drops the closing ")", leaving the patterns; they
        // must match in order as well as in content.
        QCOMPARE(filters[1].section('(', 1).chopped(1).split(' '), listed);
        QCOMPARE(file_label(window)->text(), QString("Selected File: /p/<b>a</b>.jpg"));
        QCOMPARE(exiftool.received_arguments().last(), QString("/p/<b>a</b>.jpg"));
        // picture gives one line per row, children indented by two spaces. File comes first and
        // the other groups follow by name; tags are ordered too, as FileType stands before
        // System:FileName although the reply has them the other way round. A list value is written
        // in brackets with quoted items.
        QCOMPARE(picture(result_tree(window)),
            (QStringList { "File", "  FileType = JPEG", "  System:FileName = a.jpg", "Composite",
                "  GPSPosition = 52 deg N", "EXIF", "  GPS:GPSLatitude = 52 deg", "General",
                "  SourceFile = /p/<b>a</b>.jpg", "XMP", "  XMP-dc:Subject = ['x', 'y']" }));
        for (int i = 0; i < result_tree(window)->topLevelItemCount(); ++i)
            QVERIFY(!result_tree(window)->topLevelItem(i)->isExpanded());

        // The rows are still collapsed here, and the copy holds their children all the same.
        window.copy_output_to_clipboard();
        // A blank line parts the groups and a single line feed ends the text.
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QString(
                "--- File ---\nFileType: JPEG\nSystem:FileName: a.jpg\n\n--- Composite ---\nGPSPosition: 52 deg N\n\n"
                "--- EXIF ---\nGPS:GPSLatitude: 52 deg\n\n--- General ---\nSourceFile: /p/<b>a</b>.jpg\n\n"
                "--- XMP ---\nXMP-dc:Subject: ['x', 'y']\n"));
    }

    // Qt's own file dialog, as the window opens it: the filter the user picks is the one it
    // shows first the next time, for the rest of the run.
    void the_dialog_keeps_the_filter_chosen() const
    {
        const StandInExifTool exiftool;
        exiftool.set_reply("[]");
        QTemporaryDir folder;
        // Opening for writing creates an empty file, closed again as the temporary goes. The
        // dialog accepts only files that exist.
        for (const char *name : { "a.jpg", "b.heic", "c.txt" })
            QVERIFY(QFile(folder.filePath(name)).open(QIODevice::WriteOnly));
        ExifViewerApp window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList shown_first;
        // Picks `filter` (by its index) and `name` in the dialog, or cancels it without a name.
        const auto choose = [&](int filter, const QString &name) {
            // Scheduled before the dialog opens, as open_argument returns only once it has closed.
            // For the same reason capturing the locals by reference is sound.
            QTimer::singleShot(0, [&, filter, name] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog != nullptr);
                // Read before the filter is changed, so it is the one the dialog came up with.
                shown_first << dialog->selectedNameFilter();
                dialog->selectNameFilter(dialog->nameFilters().at(filter));
                if (name.isEmpty()) {
                    // The other filter has been picked by now, so a cancelled dialog that still
                    // remembered its filter would show up in the next call.
                    dialog->reject();
                    return;
                }
                dialog->selectFile(folder.filePath(name));
                // QFileDialog declares accept() protected, while in QDialog it is public; the
                // virtual call still reaches the file dialog's own version.
                static_cast<QDialog *>(dialog)->accept(); // as its "Open" button does
            });
            // Given a folder instead of a file, the window opens the dialog.
            window.open_argument(folder.path());
        };
        choose(1, "b.heic");
        QCOMPARE(file_label(window)->text(), "Selected File: " + folder.filePath("b.heic"));
        choose(2, "c.txt");
        choose(0, QString()); // cancelled: the filter chosen last stays
        choose(0, "a.jpg");
        QCOMPARE(file_label(window)->text(), "Selected File: " + folder.filePath("a.jpg"));
        // Each entry is the choice of the call before: the default at first, then filter 1, then
        // filter 2, and filter 2 once more because the cancelled call had picked filter 0 in vain.
        QCOMPARE(shown_first.size(), 4);
        QVERIFY(shown_first[0].startsWith("Images and Videos ("));
        QVERIFY(shown_first[1].startsWith("All Images and Videos ("));
        QCOMPARE(shown_first[2], QString("All Files (*)"));
        QCOMPARE(shown_first[3], QString("All Files (*)"));
    }

    void outcomes_and_their_clipboard_text_data() const
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("no metadata") << QByteArray("[]") << QStringList { "No metadata found." }
                                     << "--- No metadata found. ---\n";
        // No output at all is a failure, unlike "[]", which is a valid reply without metadata.
        QTest::newRow("error") << QByteArray("") << QStringList { "Failed to extract metadata: ExifTool gave no reply" }
                               << "--- Failed to extract metadata: ExifTool gave no reply ---\n";
        // The error becomes a status row at the top and does not hide the tags read beside it.
        // General stands before GIF, so the order ignores case: by character codes "GIF" would
        // come first.
        QTest::newRow("ExifTool's error, then what it read") << QByteArray(
            R"([{"SourceFile":"/p/a.jpg","ExifTool:Error":"File format error","GIF:GIFVersion":"89a","File:FileType":"GIF"}])")
                                                             << QStringList { "Failed to extract metadata: File format "
                                                                              "error",
                                                                    "File", "  FileType = GIF", "General",
                                                                    "  SourceFile = /p/a.jpg", "GIF",
                                                                    "  GIFVersion = 89a" }
                                                             << "--- Failed to extract metadata: File format error "
                                                                "---\n\n--- File ---\nFileType: GIF\n\n"
                                                                "--- General ---\nSourceFile: /p/a.jpg\n\n--- GIF "
                                                                "---\nGIFVersion: 89a\n";
        // Only a reply that names the file counts for it.
        QTest::newRow("a reply for another file")
            << QByteArray(R"([{"SourceFile":"/p/b.jpg","Directory":"/p"}])")
            << QStringList { "Failed to extract metadata: ExifTool's reply names another file" }
            << "--- Failed to extract metadata: ExifTool's reply names another file ---\n";
        // In the raw string the backslash and n are JSON's escape; the expected texts hold a real
        // line feed, which both the row and the copy keep.
        QTest::newRow("line feeds in a value")
            << QByteArray(R"([{"SourceFile":"/p/a.jpg","XMP:Description":"one\ntwo"}])")
            << QStringList { "General", "  SourceFile = /p/a.jpg", "XMP", "  Description = one\ntwo" }
            << "--- General ---\nSourceFile: /p/a.jpg\n\n--- XMP ---\nDescription: one\ntwo\n";
    }
    void outcomes_and_their_clipboard_text() const
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, rows);
        QFETCH(QString, clipboard);
        const StandInExifTool exiftool;
        exiftool.set_reply(reply);
        ExifViewerApp window;
        window.show();
        // Active rather than merely exposed, because the last check is about keyboard focus, which
        // an inactive window does not have.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.set_file_chooser([](auto...) { return QString("/p/a.jpg"); });
        // Replaces what an earlier test left, so that the final text must come from this copy.
        QGuiApplication::clipboard()->setText("something else");
        window.select_file();
        QCOMPARE(picture(result_tree(window)), rows);
        window.copy_output_to_clipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        // Reading a file puts the focus on the tree, and copying leaves it there, so the arrow
        // keys work at once.
        QVERIFY(result_tree(window)->hasFocus());
    }

    void input_made_while_exiftool_works_is_dropped() const
    {
        // `runs` gains a line at each start of the script, which shows a repeated run even where
        // the window looks the same after it.
        const StandInExifTool exiftool(R"(echo ran >> "$here/runs"; cat "$here/reply")");
        exiftool.set_reply(photo_reply);
        ExifViewerApp window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *select = window.findChild<QPushButton *>("select_button");
        select->setFocus();
        int dialogs = 0;
        window.set_file_chooser([&](auto...) {
            // Only the first call posts input, or each accepted click would bring on the next. The
            // events lie in the queue as the extraction starts and would open the dialog again if
            // any survived it.
            if (++dialogs == 1) { // clicks and keys on the button, made while ExifTool works
                post_click(select);
                post_space_key(select);
                post_click(select);
            }
            return QString("/p/a.jpg");
        });
        QTest::mouseClick(select, Qt::LeftButton);
        // Delivers whatever is still queued; without this, leftover clicks would go unseen and the
        // count would be 1 in any case.
        QCoreApplication::processEvents();
        QCOMPARE(dialogs, 1);
        QCOMPARE(exiftool.file("runs"), QByteArray("ran\n"));

        // Input made once the extraction is over is taken.
        post_space_key(select);
        // The same kinds of event now get through, which shows that the ones before were dropped
        // because of the extraction.
        QCoreApplication::processEvents();
        QCOMPARE(dialogs, 2);
        post_click(select);
        QCoreApplication::processEvents();
        QCOMPARE(dialogs, 3);
        QCOMPARE(picture(result_tree(window)).first(), QString("File"));
    }

    // While ExifTool works the window shows the new label over an emptied tree, with the busy
    // cursor, and its event loop runs, so that it paints; but it takes no input: neither a
    // shortcut nor a click opens the dialog again.
    void while_exiftool_works_the_window_shows_the_new_file() const
    {
        const StandInExifTool exiftool(
            R"(echo > "$here/working"; while [ ! -e "$here/go" ]; do sleep 0.01; done; cat "$here/reply")");
        exiftool.set_reply(photo_reply);
        const QString go = exiftool.dir() + "/go";
        // With `go` there from the start, the first extraction runs straight through.
        QVERIFY(QFile(go).open(QIODevice::WriteOnly));
        ExifViewerApp window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QString chosen = "/p/a.jpg";
        int dialogs = 0;
        window.set_file_chooser([&](auto...) {
            ++dialogs;
            return chosen;
        });
        window.select_file();
        QCOMPARE(picture(result_tree(window)).first(), QString("File"));

        // Both files go before the second read: `go`, so that the script holds on, and `working`,
        // so that the timer does not mistake the first run's mark for the second's.
        QVERIFY(QFile::remove(go));
        QVERIFY(QFile::remove(exiftool.dir() + "/working"));
        chosen = "/p/b.jpg";
        QString label;
        // -1 is no possible row count, so 0 below proves that the timer looked and found the tree
        // empty.
        int rows = -1;
        std::optional<Qt::CursorShape> cursor;
        // Once the view no longer waits for ExifTool, at once here.
        window.set_extraction_times({ std::chrono::milliseconds(0), std::chrono::hours(1) });
        QTimer meanwhile;
        meanwhile.callOnTimeout([&] {
            // The script may start before the window has switched to the new file, so the timer
            // waits for the label as well.
            if (exiftool.file("working").isEmpty() || file_label(window)->text() == "Selected File: /p/a.jpg")
                return;
            meanwhile.stop();
            // Values are noted here and compared after the call returns. A failed comparison in
            // this lambda would leave it before `go` is created, and the extraction would not end.
            label = file_label(window)->text();
            rows = result_tree(window)->topLevelItemCount();
            if (const QCursor *shown = QApplication::overrideCursor())
                cursor = shown->shape();
            auto *select = window.findChild<QPushButton *>("select_button");
            // Shortcut, click and opened file all come before `go`, so they fall within the wait.
            QTest::keySequence(&window, QKeySequence::Open);
            QTest::mouseClick(select, Qt::LeftButton);
            window.open_argument(QString("/p/c.jpg")); // nor a file opened meanwhile
            QFile(go).open(QIODevice::WriteOnly);
        });
        meanwhile.start(10);
        // The script reads the reply only after `go` appears, and the reply must name the new
        // file.
        exiftool.set_reply(QByteArray(photo_reply).replace("/p/a.jpg", "/p/b.jpg"));
        window.select_file();
        QCOMPARE(label, QString("Selected File: /p/b.jpg"));
        QCOMPARE(rows, 0);
        QCOMPARE(cursor, std::optional(Qt::WaitCursor));
        // One dialog for a.jpg and one for b.jpg; the shortcut and the click added none.
        QCOMPARE(dialogs, 2);
        QCOMPARE(file_label(window)->text(), QString("Selected File: /p/b.jpg"));
        QCOMPARE(picture(result_tree(window)).first(), QString("File"));
        // The override cursor belongs to the whole application, so one left behind would outlast
        // the window.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Input is taken again.
        QTest::keySequence(&window, QKeySequence::Open);
        QCOMPARE(dialogs, 3);
    }

    // For the first moments of an extraction the window shows what it showed, with the busy
    // cursor; when ExifTool answers, the new label and the new rows come in one paint: never the
    // new label over an empty tree or over the old rows.
    void the_view_holds_until_exiftool_answers() const
    {
        const StandInExifTool exiftool(holding_on_b);
        ShownFile shown(exiftool);
        // With both times at an hour, only ExifTool's answer can change the view.
        shown.window.set_extraction_times({ std::chrono::hours(1), std::chrono::hours(1) });
        QStringList painted;
        PaintWatch watch(shown.window, [&] {
            // Label and rows are noted together as one string, so a new label over old or missing
            // rows would differ from both `before` and `after`.
            painted << file_label(shown.window)->text() + " over " + picture(result_tree(shown.window)).join(", ");
        });
        const QString before = "Selected File: /p/a.jpg over File,   FileType = JPEG, General,   SourceFile = /p/a.jpg";
        const QString after = "Selected File: /p/b.jpg over File,   FileType = PNG, General,   SourceFile = /p/b.jpg";
        QStringList meanwhile_painted;
        std::optional<Qt::CursorShape> cursor;
        const auto meanwhile = when(exiftool, [&] {
            // Drops the paints noted before ExifTool started to hold on.
            painted.clear();
            // repaint() paints before it returns, so the list is filled by the next line; update()
            // would only ask for a paint later.
            shown.window.repaint();
            meanwhile_painted = painted;
            if (const QCursor *busy = QApplication::overrideCursor())
                cursor = busy->shape();
            QVERIFY(QFile(exiftool.dir() + "/go").open(QIODevice::WriteOnly));
        });
        shown.open("/p/b.jpg");
        QVERIFY(!meanwhile_painted.isEmpty());
        QCOMPARE(meanwhile_painted, QStringList(meanwhile_painted.size(), before));
        QCOMPARE(cursor, std::optional(Qt::WaitCursor));
        // The new view is painted from the event loop after `open` has returned, so the test waits
        // for it.
        QTRY_VERIFY(!painted.isEmpty() && painted.last() == after);
        // The old view until the new one, whole.
        const qsizetype first_new = painted.indexOf(after);
        // Splits the paints at the first new one: for before, before, after, after the index is 2,
        // the first two must be old and the last two new. A half-changed view would fail one side
        // or the other.
        QCOMPARE(painted.first(first_new), QStringList(first_new, before));
        QCOMPARE(painted.sliced(first_new), QStringList(painted.size() - first_new, after));
    }

    void escape_stops_exiftool_once_the_note_says_so_data() const
    {
        QTest::addColumn<bool>("noted");
        QTest::newRow("once the note says so: stopped") << true;
        QTest::newRow("before: dropped as every key") << false;
    }
    // A note beside the select button says that Escape stops ExifTool, and Escape then stops it,
    // its whole process group, and the tree shows why; Escape before the note changes nothing.
    void escape_stops_exiftool_once_the_note_says_so() const
    {
        QFETCH(bool, noted);
        const StandInExifTool exiftool(holding_on_b);
        ShownFile shown(exiftool);
        // The first time is when the view switches to the new file, the second when the note
        // appears. An hour for the second means that Escape arrives without a note.
        shown.window.set_extraction_times(
            { std::chrono::milliseconds(0), noted ? std::chrono::milliseconds(0) : std::chrono::hours(1) });
        // Stays empty if no note exists, and becomes "hidden" if one exists unseen, so the checks
        // tell these cases apart.
        QString note;
        QAccessible::Role role {};
        const auto meanwhile = when(
            exiftool,
            [&] {
                if (const auto *shown_note = shown.window.findChild<QLabel *>("reading_note")) {
                    note = shown_note->isVisible() ? shown_note->text() : "hidden";
                    // The role is what makes a screen reader treat the label as a notification.
                    // Qt's query takes a non-const object, hence the cast.
                    role = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(shown_note))->role();
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                // Where the note is shown, `go` is never created, so `open` can return only
                // because Escape stopped ExifTool. Without the note Escape is dropped, and the
                // script has to be let go.
                if (!noted)
                    QVERIFY(QFile(exiftool.dir() + "/go").open(QIODevice::WriteOnly));
            },
            [&] { return !noted || shown.window.findChild<QLabel *>("reading_note") != nullptr; });
        shown.open("/p/b.jpg");
        QCOMPARE(file_label(shown.window)->text(), QString("Selected File: /p/b.jpg"));
        QCOMPARE(shown.window.findChild<QLabel *>("reading_note"), nullptr);
        if (noted) {
            QCOMPARE(note, QString("Reading with ExifTool\u2026 Esc to stop"));
            QCOMPARE(role, QAccessible::Notification);
            QCOMPARE(picture(result_tree(shown.window)),
                QStringList { "Failed to extract metadata: stopped before ExifTool answered" });
            QVERIFY(process_ended(exiftool.file("pid")));
            // The script's own child must be gone as well: ending the script alone would leave its
            // `sleep 600` running.
            QVERIFY(process_ended(exiftool.file("child")));
        } else {
            QCOMPARE(note, QString());
            QCOMPARE(picture(result_tree(shown.window)), b_rows);
        }
    }

    // Composed text (an input method's, a dead key's) typed while ExifTool works is dropped like
    // every key, rather than landing in the find field afterwards.
    void composed_text_made_while_exiftool_works_is_dropped() const
    {
        const StandInExifTool exiftool(holding_on_b);
        ShownFile shown(exiftool);
        // Opens the find bar and puts the focus in its field, where the composed text would land.
        QTest::keySequence(&shown.window, QKeySequence::Find);
        auto *field = shown.window.findChild<QLineEdit *>("find_field");
        QVERIFY(field != nullptr && field->hasFocus());
        const auto meanwhile = when(exiftool, [&] {
            // An input method's text comes as its own type of event, not as a key press, so
            // dropping keys alone would let it through.
            QInputMethodEvent composed;
            composed.setCommitString(QStringLiteral("\u00e9"));
            QApplication::sendEvent(field, &composed);
            QVERIFY(QFile(exiftool.dir() + "/go").open(QIODevice::WriteOnly));
        });
        shown.open("/p/b.jpg");
        QCOMPARE(field->text(), QString());
        // Taken once ExifTool has answered.
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("\u00f4"));
        // The same kind of event is accepted now, so the empty field above was not due to the way
        // the event was sent.
        QApplication::sendEvent(field, &composed);
        QCOMPARE(field->text(), QString("\u00f4"));
    }

    void every_command_is_refused_while_exiftool_works_data() const
    {
        QTest::addColumn<QString>("command");
        // This window serves only to list its actions, so an action added later gets its own row
        // without a change here.
        ExifViewerApp window;
        for (const QAction *action : window.actions())
            QTest::newRow(qPrintable("the action " + action->text())) << action->text();
        for (const char *button : { "select_button", "help_button", "copy_button" })
            QTest::newRow(button) << button;
        QTest::newRow("the tree's menu") << "menu";
        QTest::newRow("the tree's menu key") << "menu key";
    }
    // Every command, as a screen reader gives it (a button's press, which is no input event, an
    // action) is refused while ExifTool works: nothing opens, nothing is copied, no other file is
    // read, and the window works as before once ExifTool has answered.
    void every_command_is_refused_while_exiftool_works() const
    {
        QFETCH(QString, command);
        const StandInExifTool exiftool(holding_on_b);
        ShownFile shown(exiftool);
        // The old view stays for the whole wait, so the tree still has rows for the commands to
        // act on.
        shown.window.set_extraction_times({ std::chrono::hours(1), std::chrono::hours(1) });
        QTreeWidget *tree = result_tree(shown.window);
        QGuiApplication::clipboard()->setText("kept");
        QStringList opened;
        const auto meanwhile = when(exiftool, [&] {
            // A row to copy, still the first file's.
            tree->expandAll();
            // Copying a row needs a selected one; without it a copy command would do nothing even
            // if it were accepted.
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            QCOMPARE(tree->selectedItems().size(), 1);
            // Whatever opens is noted and closed, so that a box opened here cannot hold the test.
            QTimer::singleShot(0, [&] {
                // A menu is a popup and a message box is modal, and Qt tracks the two apart, so
                // both are looked for.
                for (QWidget *shown_widget : { QApplication::activeModalWidget(), QApplication::activePopupWidget() })
                    if (shown_widget != nullptr) {
                        opened << shown_widget->metaObject()->className();
                        shown_widget->close();
                    }
            });
            // The menu is asked for by its signal and the other commands by trigger() or click().
            // None of these are input events, so dropping input cannot stop them and each command
            // has to refuse by itself.
            if (command == "menu")
                emit tree->customContextMenuRequested(tree->visualItemRect(tree->currentItem()).center());
            else if (command == "menu key")
                tree->actions().first()->trigger();
            else if (auto *button = shown.window.findChild<QPushButton *>(command))
                button->click();
            else
                for (QAction *action : shown.window.actions())
                    if (action->text() == command)
                        action->trigger();
            // Runs the zero timer above and anything the command put off, all before ExifTool is
            // let go.
            QCoreApplication::processEvents();
            if (shown.window.findChild<QLabel *>("folder_note") != nullptr)
                opened << "folder_note";
            QVERIFY(QFile(exiftool.dir() + "/go").open(QIODevice::WriteOnly));
        });
        shown.open("/p/b.jpg");
        QCOMPARE(opened, QStringList());
        QCOMPARE(shown.dialogs, 2); // a.jpg's and b.jpg's
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
        // One run for a.jpg and one for b.jpg; a command that read a file again would add a line.
        QCOMPARE(exiftool.file("runs"), QByteArray("ran\nran\n"));
        QVERIFY(shown.window.findChild<QWidget *>("find_bar")->isHidden());
        QCOMPARE(picture(tree), b_rows);
        // Afterwards the window works as before.
        shown.window.findChild<QPushButton *>("copy_button")->click();
        // The button refused during the wait works again, and it copies the new file's rows.
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QString("--- File ---\nFileType: PNG\n\n--- General ---\nSourceFile: /p/b.jpg\n"));
    }

    void the_window_destroyed_while_exiftool_works_data() const
    {
        QTest::addColumn<bool>("step");
        QTest::newRow("a file chosen in the dialog") << false;
        QTest::newRow("a step to the next file") << true;
    }
    // The window may go while ExifTool works, on a file chosen or on a step to the next one:
    // ExifTool is stopped, and nothing is left behind, nor touched once the window is gone.
    void the_window_destroyed_while_exiftool_works() const
    {
        QFETCH(bool, step);
        // ExifTool answers at once but for b.jpg, on which it holds on.
        const StandInExifTool exiftool(R"(for argument; do file=$argument; done
            case $file in */b.jpg) echo > "$here/working"; exec sleep 600 ;; esac
            echo '[]')");
        QTemporaryDir folder;
        // A step looks for the next file in the folder, so both must exist on disk.
        for (const char *name : { "a.jpg", "b.jpg" })
            QVERIFY(QFile(folder.filePath(name)).open(QIODevice::WriteOnly));
        // On the heap, since the window is destroyed from within its own call, which a local
        // variable would not survive.
        auto *window = new ExifViewerApp;
        window->set_file_chooser([&](auto...) { return folder.filePath(step ? "a.jpg" : "b.jpg"); });
        // A step needs a file to start from. a.jpg is read first, without holding on, so Next
        // leads to b.jpg.
        if (step) {
            window->select_file();
            QCOMPARE(picture(result_tree(*window)), QStringList { "No metadata found." });
        }
        QTimer meanwhile;
        meanwhile.callOnTimeout([&] {
            if (!exiftool.file("working").isEmpty()) {
                meanwhile.stop();
                // The deletion is carried out by the event loop that runs inside select_file or
                // step_file, so the window goes while its own method is still on the stack. Once
                // the wait is over that method must not touch a member.
                window->deleteLater();
            }
        });
        meanwhile.start(10);
        const QPointer<ExifViewerApp> alive(window);
        if (step)
            window->step_file(FolderStep::Next);
        else
            window->select_file();
        // Nothing but the QPointer may be asked now; it turned null when the window was destroyed,
        // while `window` still holds the old address.
        QVERIFY(alive.isNull());
        QVERIFY(process_ended(exiftool.file("pid")));
        // No window is left to restore the cursor, so it must have been put back on the way out.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void cancelling_changes_nothing() const
    {
        const StandInExifTool exiftool;
        exiftool.set_reply("[]");
        ExifViewerApp window;
        // An empty path is how the chooser reports a cancelled dialog.
        window.set_file_chooser([](auto...) { return QString(); });
        window.select_file();
        QCOMPARE(file_label(window)->text(), QString("No file selected"));
        QCOMPARE(result_tree(window)->topLevelItemCount(), 0);
        // No arguments received means that ExifTool was not started for a cancelled choice.
        QVERIFY(exiftool.received_arguments().isEmpty());

        window.set_file_chooser([](auto...) { return QString("/p/a.jpg"); });
        window.select_file();
        // Cancels a second time with a file on show, as keeping that file is a different matter
        // from staying empty.
        window.set_file_chooser([](auto...) { return QString(); });
        window.select_file();
        QCOMPARE(file_label(window)->text(), QString("Selected File: /p/a.jpg"));
        QCOMPARE(picture(result_tree(window)), QStringList { "No metadata found." });
    }

    void a_long_path_keeps_the_window_size() const
    {
        const StandInExifTool exiftool;
        ExifViewerApp window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 1 + 30 × 22 + 5 = 666 characters, far more than fit on one line of the window.
        const QString path = "/" + QString("very long folder name/").repeated(30) + "a.jpg";
        window.set_file_chooser([&](auto...) { return path; });
        window.select_file();
        // Lets a layout change brought on by the new text happen before the size is checked.
        QCoreApplication::processEvents();
        QCOMPARE(window.size(), QSize(800, 700));
        // The label keeps the whole path as its text even though it is too narrow to show it.
        QCOMPARE(file_label(window)->text(), "Selected File: " + path);
        QVERIFY(!file_label(window)->wordWrap());
        QVERIFY(file_label(window)->width() < window.width());
    }

    // The copy is made from the rows shown, whichever of the three outcomes put them there.
    void copy_follows_the_outcome_shown() const
    {
        ExifViewerApp window;
        // Rows are put in directly, without ExifTool, so this covers the copy alone, in the same
        // window for all three outcomes.
        window.show_rows(
            grouped_outcome({ { "File", { { "FileType", "JPEG" } } }, { "XMP", { { "Title", "a\nb" } } } }));
        window.copy_output_to_clipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(),
            QString("--- File ---\nFileType: JPEG\n\n--- XMP ---\nTitle: a\nb\n"));
        window.show_rows(failed_outcome(u"x"));
        window.copy_output_to_clipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("--- Failed to extract metadata: x ---\n"));
        window.show_rows(no_metadata_outcome());
        window.copy_output_to_clipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("--- No metadata found. ---\n"));
    }

    // A status row takes the width of both columns, so that the "Tag" column does not cut its
    // text off; a namespace row keeps to its column, also where a status row stood before.
    void status_rows_span_both_columns_data() const
    {
        QTest::addColumn<ExtractionOutcome>("outcome");
        QTest::addColumn<QList<bool>>("spanned");
        QTest::newRow("no metadata") << no_metadata_outcome() << QList<bool> { true };
        QTest::newRow("an error") << failed_outcome(QString(80, u'x')) << QList<bool> { true };
        // The two kinds side by side: row 0 is the error and spans, row 1 is the namespace GIF and
        // does not.
        QTest::newRow("an error, then what was read")
            << outcome_of_reply(R"([{"ExifTool:Error":"File format error","GIF:GIFVersion":"89a"}])")
            << QList<bool> { true, false };
        QTest::newRow("namespaces") << grouped_outcome({ { "File", { { "FileType", "GIF" } } } })
                                    << QList<bool> { false };
    }
    void status_rows_span_both_columns() const
    {
        QFETCH(ExtractionOutcome, outcome);
        QFETCH(QList<bool>, spanned);
        ExifViewerApp window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidget *tree = result_tree(window);
        // Leaves row 0 spanned before the outcome under test arrives. In the "namespaces" case row
        // 0 must come out unspanned, which fails if the span is kept from the old row.
        window.show_rows(failed_outcome(u"before"));
        window.show_rows(outcome);
        QCOMPARE(tree->topLevelItemCount(), spanned.size());
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QCOMPARE(tree->isFirstColumnSpanned(i, QModelIndex()), spanned[i]);
            const int width = tree->visualRect(tree->model()->index(i, 0)).width();
            // Checks the drawn width as well as the flag. A spanned row is wider than the first
            // column; a namespace row stays within it.
            QCOMPARE(width > tree->columnWidth(0), spanned[i]);
        }
    }

    void copy_of_an_empty_tree_empties_the_clipboard() const
    {
        ExifViewerApp window;
        QGuiApplication::clipboard()->setText("something");
        window.copy_output_to_clipboard();
        // The old text is replaced by an empty one, not kept, when there are no rows to copy.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void help_box() const
    {
        ExifViewerApp window;
        bool seen = false;
        // Has to be set up before the click, which returns only after the box is closed.
        on_next_modal([&](QMessageBox *box) {
            seen = true;
            QCOMPARE(box->parentWidget(), &window);
            QCOMPARE(box->windowTitle(), QString("Help - Log Folder Location Guide"));
            QCOMPARE(box->text(),
                QString("<b>Help:</b><br><br>Load selected media.<br>View the details.<br>"
                        "Use the copy to clipboard to copy all items.<br>"));
            QCOMPARE(box->textFormat(), Qt::RichText);
            QCOMPARE(box->icon(), QMessageBox::Information);
            QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        });
        window.findChild<QPushButton *>("help_button")->click();
        // Without this the test would pass if no box had opened, since the checks inside would not
        // have run.
        QVERIFY(seen);
    }

    void exiftool_not_found_box() const
    {
        // The box is built but never shown here, so nothing blocks and its properties can be read
        // directly.
        const auto box = kestrova::exiftool_not_found_box();
        // Without a parent the box can be shown where no viewer window exists.
        QCOMPARE(box->parentWidget(), nullptr);
        QCOMPARE(box->windowTitle(), QString("ExifTool Not Found"));
        QCOMPARE(box->text(),
            QString("EXIF Tool needs to be preinstalled and PATH added.\n\n"
                    "See the HELP in the interface if struggling to do this."));
        // The text parts its paragraphs with line feeds, which rich text would run together.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    }
};

QTEST_MAIN(TestViewer)
#include "test_viewer.moc"
