#pragma once

#include <QString>

class QIODevice;

namespace kestrova {

// A terminal would act on control characters in metadata (retitle the window, clear the
// screen, overwrite lines): every one but line feed and tab (C0, DEL and C1) becomes '?',
// as GNU ls shows them.
[[nodiscard]] QString terminal_safe(QString text);

// kestrova-dump's two output streams. Text goes to a pipe or file exactly as it is, and to a
// terminal made terminal_safe. Every write is checked: after the first that fails nothing
// more is written to that stream, and write_error says why.
class DumpOutput {
public:
    struct Terminals {
        bool out = false;
        bool err = false;
    };

    DumpOutput(QIODevice &out, QIODevice &err, Terminals terminals);

    // With headers, each file's text follows a line "==> PATH <==", and an empty line stands
    // between two files, as with head(1).
    void set_headers(bool headers) { headers_ = headers; }
    // A text that ends in an empty line of its own (a comparison's) then needs no other.
    void set_texts_end_in_empty_line(bool own) { own_empty_lines_ = own; }

    // One file's text. False when writing failed.
    [[nodiscard]] bool write_file(const QString &path, const QString &text);
    [[nodiscard]] bool write(const QString &text);
    // "kestrova-dump: " and `text` as one line on standard error.
    void message(const QString &text);

    [[nodiscard]] QString write_error() const { return write_error_; }
    // Whether the write failed because the reader of a pipe has gone (head(1) has read enough):
    // no fault to report.
    [[nodiscard]] bool reader_gone() const;

private:
    QIODevice &out_;
    QIODevice &err_;
    Terminals terminals_;
    bool headers_ = false;
    bool own_empty_lines_ = false;
    bool first_file_ = true;
    bool ended_in_empty_line_ = false;
    QString write_error_;
};

} // namespace kestrova
