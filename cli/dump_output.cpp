/*
 * Writes texts to one stream, and messages and a status line to another. write_file puts a
 * separator and heading before a text and hands the block to write, which encodes it as UTF-8 and
 * remembers the first failure; message blanks the status line before it prints.
 */
#include "cli/dump_output.h"

#include "cli/platform.h"

#include <QIODevice>

#include <algorithm>

namespace kestrova {
namespace {

bool is_control(char16_t c) { return (c < 0x20 && c != u'\n' && c != u'\t') || (c >= 0x7F && c <= 0x9F); }

} // namespace

QString terminal_safe(QString text)
{
    // One character for one, so the length stays the same; surrogates lie outside both ranges, so
    // pairs survive.
    for (QChar &c : text)
        if (is_control(c.unicode()))
            c = u'?';
    return text;
}

DumpOutput::DumpOutput(QIODevice &out, QIODevice &err, Terminals terminals)
    : out_(out)
    , err_(err)
    , terminals_(terminals)
{
}

bool DumpOutput::write_file(const QString &path, const QString &text)
{
    if (!headers_)
        return write(text);
    // With own_empty_lines_ set, a text ending in two line feeds lets the next heading follow
    // directly; after one ending in a single line feed, the separator is still added.
    QString block = first_file_ || (own_empty_lines_ && ended_in_empty_line_) ? QString() : QStringLiteral("\n");
    first_file_ = false;
    ended_in_empty_line_ = text.endsWith(u"\n\n");
    block += QStringLiteral("==> ") + path + QStringLiteral(" <==\n") + text;
    return write(block);
}

bool DumpOutput::write(const QString &text)
{
    if (!write_error_.isEmpty())
        return false;
    const QByteArray bytes = (terminals_.out ? terminal_safe(text) : text).toUtf8();
    // A write that stops short says nothing of why; the write of the rest then fails with the
    // system's reason (a pipe without reader, a full disk).
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 count = out_.write(bytes.constData() + written, bytes.size() - written);
        // Zero counts as a failure too, or the loop might never end.
        if (count <= 0) {
            write_error_ = out_.errorString();
            return false;
        }
        written += count;
    }
    return true;
}

bool DumpOutput::reader_gone() const { return write_error_ == reader_gone_reason(); }

void DumpOutput::message(const QString &text)
{
    clear_status();
    QString line = QStringLiteral("kestrova-dump: ") + text;
    // Done before terminal_safe, which would keep a line feed and turn a carriage return into '?'.
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    if (terminals_.err)
        line = terminal_safe(line);
    err_.write((line + u'\n').toUtf8());
}

void DumpOutput::show_status(const QString &line)
{
    // Blanks, not a terminal's escape sequence for clearing a line, which not every console
    // takes.
    const qsizetype width = std::max(status_width_, line.size());
    note_status_line(width);
    status_width_ = width;
    err_.write((u'\r' + line + QString(width - line.size(), u' ')).toUtf8());
}

void DumpOutput::clear_status()
{
    if (status_width_ == 0)
        return;
    err_.write((u'\r' + QString(status_width_, u' ') + u'\r').toUtf8());
    status_width_ = 0;
    note_status_line(0);
}

} // namespace kestrova
