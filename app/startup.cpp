#include "startup.h"

#include <QExposeEvent>
#include <QLayout>
#include <QMessageBox>
#include <QWindow>

namespace kestrova {
namespace {

class FirstExpose : public QObject {
public:
    FirstExpose(QWindow *window, std::function<void()> action)
        : QObject(window)
        , window_(window)
        , action_(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && window_->isExposed() && action_) {
            window_->removeEventFilter(this);
            std::exchange(action_, {})();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow *window_;
    std::function<void()> action_;
};

} // namespace

std::unique_ptr<QMessageBox> exiftool_not_found_box()
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("ExifTool Not Found"),
        QStringLiteral("EXIF Tool needs to be preinstalled and PATH added.\n\n"
                       "See the HELP in the interface if struggling to do this."),
        QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

void prepare_to_show(QWidget &window)
{
    window.ensurePolished();
    if (window.layout() != nullptr)
        window.layout()->activate();
    (void)window.winId();
}

void on_first_expose(QWidget &window, std::function<void()> action)
{
    (void)window.winId();
    new FirstExpose(window.windowHandle(), std::move(action));
}

} // namespace kestrova
