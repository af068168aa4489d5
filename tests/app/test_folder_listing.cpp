// A file's folder as it is stepped through: which files are in it, and in what order.
#include "app/folder_listing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <thread>

using namespace kestrova;

namespace {

// Makes each of `names` in `folder`: a folder for a name that ends in "/", an empty file else.
void make(const QDir &folder, const QStringList &names)
{
    for (const QString &name : names) {
        if (name.endsWith(u'/')) {
            QVERIFY(folder.mkdir(name.chopped(1)));
        } else {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
}

// The file a step from `file` reaches, if any.
std::optional<FolderNeighbour> step_from(const FolderListing &listing, const FilePath &file, FolderStep step)
{
    const std::variant<FolderNeighbour, NoNeighbour> found = listing.neighbour(file, step);
    if (const auto *neighbour = std::get_if<FolderNeighbour>(&found))
        return *neighbour;
    return std::nullopt;
}

// The names that stepping from `current` reaches, first to last, `current` among them: back
// to the first, then on from `current` to the last.
QStringList stepped_order(const FolderListing &listing, const QString &current)
{
    const qsizetype start = current.lastIndexOf(u'/') + 1;
    QStringList before;
    QStringList after;
    for (auto [list, step] : { std::pair { &before, FolderStep::Previous }, { &after, FolderStep::Next } }) {
        QString at = current;
        while (const std::optional<FolderNeighbour> neighbour = step_from(listing, at, step)) {
            const QString &path = neighbour->path.text();
            if (path.left(start) != current.left(start))
                return { "a step left the folder: " + path };
            list->append(path.mid(start));
            at = path;
        }
    }
    std::reverse(before.begin(), before.end());
    return before + QStringList { current.mid(start) } + after;
}

} // namespace

class TestFolderListing : public QObject {
    Q_OBJECT

private slots:
    void order_and_membership_data() const
    {
        QTest::addColumn<QStringList>("names"); // a name ending in "/" is a folder
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("current_gone");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("natural order, any letter case")
            << QStringList { "IMG_10.jpg", "IMG_2.JPG", "img_3.jpeg", "IMG_1.png", "b.MP4", "a.jpg" } << "IMG_2.JPG"
            << false << QStringList { "a.jpg", "b.MP4", "IMG_1.png", "IMG_2.JPG", "img_3.jpeg", "IMG_10.jpg" };
#ifndef Q_OS_WIN
        // Windows' file systems cannot hold two names that differ only in letter case.
        QTest::newRow("names that differ only in letter case") << QStringList { "b.jpg", "a.jpg", "A.JPG" } << "a.jpg"
                                                               << false << QStringList { "A.JPG", "a.jpg", "b.jpg" };
#endif
        const QStringList mixed { "a.jpg", "notes.txt", "folder.jpg/", "c.HEIC", "d.jpg.txt", "jpg", "e.mkv" };
        QTest::newRow("only files of the listed types")
            << mixed << "c.HEIC" << false << QStringList { "a.jpg", "c.HEIC", "e.mkv" };
        QTest::newRow("the current file whatever its type")
            << mixed << "notes.txt" << false << QStringList { "a.jpg", "c.HEIC", "e.mkv", "notes.txt" };
        const QStringList hidden { "b.jpg", ".a.jpg", ".c.png", "d.jpg", ".hidden/" };
        QTest::newRow("no hidden files from a shown one")
            << hidden << "b.jpg" << false << QStringList { "b.jpg", "d.jpg" };
        QTest::newRow("hidden files from a hidden one")
            << hidden << ".c.png" << false << QStringList { ".a.jpg", ".c.png", "b.jpg", "d.jpg" };
        QTest::newRow("a current file that vanished") << QStringList { "1.jpg", "2.jpg", "3.jpg" } << "2.jpg" << true
                                                      << QStringList { "1.jpg", "2.jpg", "3.jpg" };
        QTest::newRow("alone") << QStringList { "only.png" } << "only.png" << false << QStringList { "only.png" };
    }
    void order_and_membership() const
    {
        QFETCH(QStringList, names);
        QFETCH(QString, current);
        QFETCH(bool, current_gone);
        QFETCH(QStringList, expected);
        const QTemporaryDir dir;
        QDir folder(dir.path());
        make(folder, names);
        if (current_gone)
            QVERIFY(folder.remove(current));
        const FolderListing listing;
        QCOMPARE(stepped_order(listing, folder.filePath(current)), expected);
        const qsizetype position = expected.indexOf(current) + 1;
        QCOMPARE(listing.place_of(folder.filePath(current)), (FolderPlace { position, expected.size() }));
    }

    // The folder is read at every step: a file added, renamed or removed after one step is seen
    // by the next.
    void the_folder_is_read_again_at_every_step() const
    {
        const QTemporaryDir dir;
        QDir folder(dir.path());
        make(folder, { "a.jpg", "c.jpg" });
        const FolderListing listing;
        QCOMPARE(step_from(listing, folder.filePath("a.jpg"), FolderStep::Next)->path.text(), folder.filePath("c.jpg"));
        make(folder, { "b.jpg" });
        const std::optional<FolderNeighbour> next = step_from(listing, folder.filePath("a.jpg"), FolderStep::Next);
        QCOMPARE(next->path.text(), folder.filePath("b.jpg"));
        QCOMPARE(next->place, (FolderPlace { 2, 3 }));
        QCOMPARE(step_from(listing, folder.filePath("c.jpg"), FolderStep::Previous)->place, (FolderPlace { 2, 3 }));
        QVERIFY(folder.rename("b.jpg", "d.jpg"));
        QCOMPARE(step_from(listing, folder.filePath("c.jpg"), FolderStep::Next)->path.text(), folder.filePath("d.jpg"));
        QCOMPARE(listing.place_of(folder.filePath("c.jpg")), (FolderPlace { 2, 3 }));
    }

    // A step's neighbour stands where its own listing puts it, also when the file stepped from
    // was in the listing only as the given file, or the rule for hidden files changes.
    void the_neighbour_stands_in_its_own_listing_data() const
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("to");
        QTest::newRow("a listed file") << "b.jpg" << int(FolderStep::Next) << false << "c.jpg";
        QTest::newRow("a type not listed") << "d.txt" << int(FolderStep::Previous) << false << "c.jpg";
        QTest::newRow("a hidden file to a shown one") << ".z.jpg" << int(FolderStep::Next) << false << "b.jpg";
        QTest::newRow("a vanished file") << "b.jpg" << int(FolderStep::Next) << true << "c.jpg";
    }
    void the_neighbour_stands_in_its_own_listing() const
    {
        QFETCH(QString, from);
        QFETCH(int, step);
        QFETCH(bool, gone);
        QFETCH(QString, to);
        const QTemporaryDir dir;
        QDir folder(dir.path());
        make(folder, { ".a.jpg", ".z.jpg", "b.jpg", "c.jpg", "d.txt" });
        if (gone)
            QVERIFY(folder.remove(from));
        const FolderListing listing;
        const std::optional<FolderNeighbour> neighbour = step_from(listing, folder.filePath(from), FolderStep(step));
        QCOMPARE(neighbour->path.text(), folder.filePath(to));
        QCOMPARE(std::optional(neighbour->place), listing.place_of(neighbour->path));
    }

    // The path is made from the folder as the current file's path names it, not cleaned.
    void the_neighbour_keeps_the_folder_as_named() const
    {
        const QTemporaryDir dir;
        const QDir folder(dir.path());
        make(folder, { "sub/", "a.jpg", "b.jpg" });
        const QString through = dir.path() + "/sub/../";
        const FolderListing listing;
        QCOMPARE(step_from(listing, through + "a.jpg", FolderStep::Next)->path.text(), through + "b.jpg");
    }

#ifndef Q_OS_WIN
    // A name need not be UTF-8: a step reaches such a file by its own bytes, and steps on from it.
    void names_that_are_not_utf8() const
    {
        const QTemporaryDir dir;
        const QDir folder(dir.path());
        make(folder, { "a.jpg", "c.jpg" });
        const QByteArray odd = QFile::encodeName(dir.path()) + "/b\xe9.jpg";
        FILE *made = std::fopen(odd.constData(), "w");
        QVERIFY(made != nullptr);
        std::fclose(made);
        const FolderListing listing;
        const std::optional<FolderNeighbour> next = step_from(listing, folder.filePath("a.jpg"), FolderStep::Next);
        QCOMPARE(next->path.bytes(), odd);
        QCOMPARE(next->place, (FolderPlace { 2, 3 }));
        QCOMPARE(listing.place_of(next->path), (FolderPlace { 2, 3 }));
        QCOMPARE(step_from(listing, next->path, FolderStep::Next)->path.text(), folder.filePath("c.jpg"));
        QCOMPARE(step_from(listing, next->path, FolderStep::Previous)->path.text(), folder.filePath("a.jpg"));
        QCOMPARE(std::remove(odd.constData()), 0);
    }
#endif

    // Why a step reaches nothing: at either end, or a folder that cannot be read.
    void a_step_that_reaches_nothing() const
    {
        const QTemporaryDir dir;
        QDir folder(dir.path());
        make(folder, { "a.jpg", "b.jpg" });
        const FolderListing listing;
        QCOMPARE(std::get<NoNeighbour>(listing.neighbour(folder.filePath("b.jpg"), FolderStep::Next)),
            NoNeighbour::AtTheEnd);
        QCOMPARE(std::get<NoNeighbour>(listing.neighbour(folder.filePath("a.jpg"), FolderStep::Previous)),
            NoNeighbour::AtTheEnd);
        const QString gone = dir.filePath("gone/a.jpg");
        QCOMPARE(listing.place_of(gone), std::nullopt);
        for (const FolderStep step : { FolderStep::Next, FolderStep::Previous })
            QCOMPARE(std::get<NoNeighbour>(listing.neighbour(gone, step)), NoNeighbour::FolderUnreadable);
        QCOMPARE(no_neighbour_text(NoNeighbour::AtTheEnd, FolderStep::Next), QString("Last file in this folder"));
        QCOMPARE(no_neighbour_text(NoNeighbour::AtTheEnd, FolderStep::Previous), QString("First file in this folder"));
        QCOMPARE(no_neighbour_text(NoNeighbour::FolderUnreadable, FolderStep::Next),
            QString("This folder can no longer be read"));
    }

    // From a file of a type not listed, a step reads the folder twice: the second time for the
    // neighbour's own place. With the folder renamed away and back all the while, either reading
    // may fail: each step finds the neighbour at its own place or says that the folder cannot be
    // read, never a place it did not read.
    void a_folder_renamed_away_during_steps() const
    {
        const QTemporaryDir dir;
        QDir parent(dir.path());
        QVERIFY(parent.mkdir("shoot"));
        make(QDir(parent.filePath("shoot")), { "a.jpg", "b.jpg", "notes.txt" });
        const QByteArray shown = QFile::encodeName(parent.filePath("shoot"));
        const QByteArray away = QFile::encodeName(parent.filePath("away"));
        const std::jthread renamer([&](const std::stop_token &stop) {
            while (!stop.stop_requested()) {
                std::rename(shown.constData(), away.constData());
                std::rename(away.constData(), shown.constData());
            }
        });
        const FolderListing listing;
        const QString file = parent.filePath("shoot/notes.txt");
        for (int i = 0; i < 5000; ++i) {
            const std::variant<FolderNeighbour, NoNeighbour> step = listing.neighbour(file, FolderStep::Previous);
            if (const auto *neighbour = std::get_if<FolderNeighbour>(&step))
                QCOMPARE(neighbour->place, (FolderPlace { 2, 2 }));
            else
                QCOMPARE(std::get<NoNeighbour>(step), NoNeighbour::FolderUnreadable);
        }
    }

    void place_text() const { QCOMPARE(kestrova::place_text({ 12, 240 }), QString("12 of 240 in this folder")); }
};

QTEST_GUILESS_MAIN(TestFolderListing)
#include "test_folder_listing.moc"
