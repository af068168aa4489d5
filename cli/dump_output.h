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
    // "kestrova-dump: " and `text` as one line on standard error, with the status line taken
    // away first, so that the two never mix.
    void message(const QString &text);

    // A line kept in place on standard error, a terminal's (carriage returns, blanks over what
    // was longer): `line` replaces the one shown; clear_status takes it away, leaving the cursor
    // where it was before the first.
    void show_status(const QString &line);
    void clear_status();
    [[nodiscard]] bool status_shown() const { return status_width_ > 0; }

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
    qsizetype status_width_ = 0; // how many columns the status line has covered since it was cleared
    QString write_error_;
};

} // namespace kestrova
