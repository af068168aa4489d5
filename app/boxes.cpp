#include "app/boxes.h"

#include "app/shown_text.h"
#include "exiftool/exiftool_probe.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace kestrova {
namespace {

// A paragraph is laid out whole whenever any of it is shown or the view's width changes: one of
// 13 million characters (a long list) froze the view for seconds at each. A paragraph longer than
// long_paragraph is shown in pieces of at most piece_length, each ending after a blank where one
// lies near its end; the view's layout of each takes about a millisecond.
constexpr qsizetype long_paragraph = 50'000;
constexpr qsizetype piece_length = 10'000;

// Whether `c` begins a new paragraph where a text document is given it (QTextCursor::insertText).
bool ends_paragraph(QChar c)
{
    const char16_t code = c.unicode();
    return code == u'\n' || code == u'\r' || code == 0x2029 || code == 0xFDD0 || code == 0xFDD1;
}

// Where the piece of `text` that begins at `from` ends, within its paragraph, which ends at `end`.
qsizetype piece_end(const QString &text, qsizetype from, qsizetype end)
{
    if (end - from <= piece_length)
        return end;
    const qsizetype cut = from + piece_length;
    for (qsizetype at = cut; at > cut - piece_length / 10; --at)
        if (text[at - 1].isSpace())
            return at;
    return text[cut - 1].isHighSurrogate() ? cut - 1 : cut;
}

// A read-only view of a text whole, with the pieces of its long paragraphs as paragraphs of their
// own; what is copied or dragged from it is the text as it is, without the breaks between pieces.
class WholeTextView : public QPlainTextEdit {
public:
    explicit WholeTextView(const QString &text)
        : text_(text)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setTabChangesFocus(true);
        QString shown;
        shown.reserve(text.size() + text.size() / piece_length + 1);
        qsizetype at = 0;
        for (;;) {
            const qsizetype end = std::find_if(text.begin() + at, text.end(), ends_paragraph) - text.begin();
            for (qsizetype piece = at;;) {
                const qsizetype piece_stop = end - at > long_paragraph ? piece_end(text, piece, end) : end;
                starts_.push_back(piece);
                shown += QStringView(text).sliced(piece, piece_stop - piece);
                piece = piece_stop;
                if (piece == end)
                    break;
                shown += u'\n';
            }
            if (end == text.size())
                break;
            shown += u'\n';
            at = end + (text.mid(end, 2) == QStringLiteral("\r\n") ? 2 : 1);
        }
        setPlainText(shown);
    }

protected:
    [[nodiscard]] QMimeData *createMimeDataFromSelection() const override
    {
        const QTextCursor cursor = textCursor();
        const qsizetype from = offset_of(cursor.selectionStart());
        auto *data = new QMimeData;
        data->setText(text_.mid(from, offset_of(cursor.selectionEnd()) - from));
        return data;
    }

private:
    // Where a place in the view stands in the text.
    [[nodiscard]] qsizetype offset_of(int position) const
    {
        const QTextBlock block = document()->findBlock(position);
        if (!block.isValid())
            return text_.size();
        const qsizetype within = std::min(position - block.position(), block.length() - 1);
        return starts_.at(static_cast<std::size_t>(block.blockNumber())) + within;
    }

    QString text_;
    std::vector<qsizetype> starts_; // where each of the view's paragraphs begins in the text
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

std::unique_ptr<QMessageBox> exiftool_not_answering_box(const QString &program, std::chrono::milliseconds time_limit)
{
    using std::chrono::minutes;
    const QString limit = time_limit % minutes(1) == time_limit.zero()
        ? QStringLiteral("%1 minute%2").arg(time_limit / minutes(1)).arg(time_limit == minutes(1) ? "" : "s")
        : QStringLiteral("%1 seconds").arg(static_cast<double>(time_limit.count()) / 1000.0);
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("ExifTool Did Not Answer"),
        QStringLiteral("ExifTool did not answer within %1:\n%2\n\n"
                       "It was found and started, but its first start can be slow, for instance while a virus "
                       "scanner checks its files. Each file you choose starts it again.")
            .arg(limit, QDir::toNativeSeparators(program)),
        QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

std::unique_ptr<QMessageBox> probe_box(const ProbeResult &result)
{
    switch (result.kind) {
    case ProbeResult::Kind::Answered:
        return nullptr;
    case ProbeResult::Kind::TimedOut:
        return exiftool_not_answering_box(result.program, result.time_limit);
    case ProbeResult::Kind::Failed:
        break;
    }
    return exiftool_not_found_box();
}

ValueBox::ValueBox(const QString &key, const QString &value, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("value_box"));
    // A title's "[*]" would be taken for the place of a mark of unsaved changes; "[*][*]" shows it.
    setWindowTitle(one_line_text(key).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    setAccessibleName(key);

    auto *text = new WholeTextView(value);
    text->setObjectName(QStringLiteral("value_text"));
    text->setAccessibleName(QStringLiteral("Value"));
    text->setAccessibleDescription(QStringLiteral("The whole value, to read and select"));

    auto *copy = new QPushButton(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("value_copy"));
    copy->setAccessibleDescription(QStringLiteral("Copies the whole value"));
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this,
        [value] { QGuiApplication::clipboard()->setText(value, QClipboard::Clipboard); });
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("value_close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(copy, QDialogButtonBox::ActionRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    text->setFocus();
    resize(parent != nullptr ? QSize(560, 360).boundedTo(parent->size()) : QSize(560, 360));
}

} // namespace kestrova
