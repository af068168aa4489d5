#include "exif_viewer_app.h"

#include "cell_text_delegate.h"
#include "clipboard_text.h"
#include "exiftool_path.h"
#include "extraction.h"
#include "pending_input.h"
#include "resource_path.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrova {
namespace {

const QString file_filter
    = QStringLiteral("Images and Videos (*.jpg *.jpeg *.png *.tiff *.bmp *.gif *.mp4 *.mov *.avi *.mkv)");
const QString help_text = QStringLiteral("<b>Help:</b><br><br>Load selected media.<br>View the details.<br>"
                                         "Use the copy to clipboard to copy all items.<br>");

// The logo at most 80 × 80 logical pixels, from as many pixels as the screen shows there, so that
// it stays sharp on a scaled screen (1.5, 2) instead of being blown up from 80 pixels.
QPixmap logo_pixmap(const QPixmap &source, qreal device_pixel_ratio)
{
    const int side = qRound(80 * device_pixel_ratio);
    QPixmap logo = source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logo.setDevicePixelRatio(device_pixel_ratio);
    return logo;
}

QString open_file_dialog(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

// A busy cursor while ExifTool works, restored however the work ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// A push button named for style sheets and tests that calls `action` on the window when clicked.
QPushButton *push_button(
    const QString &text, const QString &object_name, ExifViewerApp *window, void (ExifViewerApp::*action)())
{
    auto *button = new QPushButton(text);
    button->setObjectName(object_name);
    QObject::connect(button, &QPushButton::clicked, window, action);
    return button;
}

} // namespace

ExifViewerApp::ExifViewerApp()
    : file_chooser_(open_file_dialog)
{
    setWindowIcon(QIcon(resource_path(QStringLiteral("Kestrova.ico"))));
    setWindowTitle(QStringLiteral("Kestrova (v4)"));
    setFixedSize(800, 700);
    _setup_ui();
}

void ExifViewerApp::_setup_ui()
{
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(_create_header());
    layout->addSpacing(10);
    layout->addWidget(_create_file_select_button(), 0, Qt::AlignCenter);
    layout->addSpacing(10);

    file_label = new QLabel(QStringLiteral("No file selected"));
    file_label->setObjectName(QStringLiteral("file_label"));
    // A file name is shown as it is, never read as markup.
    file_label->setTextFormat(Qt::PlainText);
    file_label->setAlignment(Qt::AlignCenter);
    // A long path neither widens the fixed window nor wraps: it is cut off at both ends.
    file_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(file_label);
    layout->addSpacing(10);

    result_tree = _create_result_tree();
    layout->addWidget(result_tree);

    auto *help_button
        = push_button(QStringLiteral("Help"), QStringLiteral("help_button"), this, &ExifViewerApp::show_help);
    help_button->setToolTip(QStringLiteral("Show Log Folder Location Guide"));
    help_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(help_button);

    layout->addWidget(_create_copy_button());
}

QHBoxLayout *ExifViewerApp::_create_header()
{
    auto *header = new QHBoxLayout;
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("logo_label"));
    const QPixmap pixmap(resource_path(QStringLiteral("Kestrova.png")));
    if (pixmap.isNull())
        logo->setHidden(true); // no logo: the title stands alone, centred
    else
        logo->setPixmap(logo_pixmap(pixmap, screen()->devicePixelRatio()));
    auto *title = new QLabel(QStringLiteral("Kestrova"));
    title->setObjectName(QStringLiteral("title_label"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    header->addWidget(logo);
    header->addWidget(title);
    header->setAlignment(Qt::AlignCenter);
    return header;
}

QPushButton *ExifViewerApp::_create_file_select_button()
{
    return push_button(
        QStringLiteral("Select Image or Video"), QStringLiteral("select_button"), this, &ExifViewerApp::select_file);
}

QTreeWidget *ExifViewerApp::_create_result_tree()
{
    auto *tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("result_tree"));
    tree->setHeaderLabels({ QStringLiteral("Tag"), QStringLiteral("Value") });
    tree->setColumnWidth(0, 300);
    // A value can be megabytes long: its cell is painted and measured from a bounded part of it.
    tree->setItemDelegate(new CellTextDelegate(tree));
    return tree;
}

QPushButton *ExifViewerApp::_create_copy_button()
{
    return push_button(QStringLiteral("Copy Output to Clipboard"), QStringLiteral("copy_button"), this,
        &ExifViewerApp::copy_output_to_clipboard);
}

void ExifViewerApp::set_file_chooser(FileChooser chooser) { file_chooser_ = std::move(chooser); }

void ExifViewerApp::select_file()
{
    const QString path = file_chooser_(this, QStringLiteral("Select Image or Video"), file_filter);
    if (path.isEmpty())
        return;
    file_label->setText(QStringLiteral("Selected File: ") + path);
    result_tree->clear();
    extract_metadata(path);
}

void ExifViewerApp::show_help()
{
    QMessageBox box(
        QMessageBox::Information, QStringLiteral("Help - Log Folder Location Guide"), help_text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void ExifViewerApp::extract_metadata(const QString &file_path)
{
    ExtractionOutcome outcome;
    {
        const BusyCursor busy;
        outcome = run_extraction(EXIFTOOL_PATH, path_bytes(file_path));
    }
    switch (outcome.kind) {
    case ExtractionOutcome::Kind::NoMetadata:
        _show_no_metadata();
        break;
    case ExtractionOutcome::Kind::Failed:
        _show_error(outcome.rows.front().text);
        break;
    case ExtractionOutcome::Kind::Grouped:
        _populate_tree(outcome.rows);
        break;
    }
    // The window took no input while ExifTool worked: clicks and keys made meanwhile are not
    // replayed now.
    drop_pending_input();
}

void ExifViewerApp::_show_no_metadata()
{
    result_tree->clear();
    result_tree->addTopLevelItem(new QTreeWidgetItem(QStringList { no_metadata_text.toString() }));
}

void ExifViewerApp::_show_error(const QString &message)
{
    result_tree->clear();
    result_tree->addTopLevelItem(new QTreeWidgetItem(QStringList { message }));
}

void ExifViewerApp::_populate_tree(const TreeRows &rows)
{
    // All rows go in at once with painting held back, so no half-filled tree is shown.
    result_tree->setUpdatesEnabled(false);
    result_tree->clear();
    QList<QTreeWidgetItem *> namespaces;
    namespaces.reserve(static_cast<qsizetype>(rows.size()));
    for (const TopLevelRow &row : rows) {
        auto *item = new QTreeWidgetItem(QStringList { row.text });
        QList<QTreeWidgetItem *> tags;
        tags.reserve(static_cast<qsizetype>(row.children.size()));
        for (const TagRow &tag : row.children)
            tags.append(new QTreeWidgetItem(QStringList { tag.tag, tag.value }));
        item->addChildren(tags);
        namespaces.append(item);
    }
    result_tree->addTopLevelItems(namespaces);
    result_tree->setUpdatesEnabled(true);
}

void ExifViewerApp::copy_output_to_clipboard()
{
    QStringList lines;
    for (int i = 0; i < result_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = result_tree->topLevelItem(i);
        lines.append(heading_line(item->text(0)));
        lines.append(recurse_items(item));
        lines.append(QString());
    }
    QGuiApplication::clipboard()->setText(lines.join(u'\n'), QClipboard::Clipboard);
    result_tree->setFocus();
}

QStringList ExifViewerApp::recurse_items(const QTreeWidgetItem *item) const
{
    // Depth-first with a stack of (row, next child), so no depth of tree can exhaust the call stack.
    QStringList lines;
    std::vector<std::pair<const QTreeWidgetItem *, int>> stack { { item, 0 } };
    while (!stack.empty()) {
        auto &[parent, next] = stack.back();
        if (next == parent->childCount()) {
            stack.pop_back();
            continue;
        }
        const QTreeWidgetItem *child = parent->child(next++);
        if (child->childCount() > 0) {
            lines.append(heading_line(child->text(0)));
            stack.emplace_back(child, 0);
        } else {
            lines.append(tag_line(child->text(0), child->text(1)));
        }
    }
    return lines;
}

} // namespace kestrova
