// Another program to drag from, as a file manager is: a small window that starts a drag as soon
// as the mouse button goes down on it, carrying the files named on its command line (or, after
// --text, that text alone), and then prints what the drop target answered: "copied" or
// "refused".
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QMimeData *(*make_data)(const QStringList &), QStringList items)
        : make_data_(make_data)
        , items_(std::move(items))
    {
        setWindowTitle(QStringLiteral("Kestrova drag source"));
        setFixedSize(160, 160);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        drag->setMimeData(make_data_(items_));
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("%s\n", action == Qt::CopyAction ? "copied" : "refused");
        std::fflush(stdout);
    }

private:
    QMimeData *(*make_data_)(const QStringList &);
    QStringList items_;
};

QMimeData *files(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

QMimeData *text(const QStringList &words)
{
    auto *data = new QMimeData;
    data->setText(words.join(u' '));
    return data;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QStringList items = QApplication::arguments().mid(1);
    const bool as_text = !items.isEmpty() && items.front() == QStringLiteral("--text");
    if (as_text)
        items.removeFirst();
    DragSource source(as_text ? text : files, items);
    source.show();
    return QApplication::exec();
}
