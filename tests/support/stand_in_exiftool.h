#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in `exiftool`: a small shell script, first on PATH while this object lives, that
// records the arguments and standard input it was given and then runs `body`. The default
// body prints the file `reply` of its directory.
// The body of a stand-in that holds ExifTool's stay-open conversation (-stay_open True -@ -):
// for each command it appends the command's arguments to the file `commands` (one per line,
// then a line "--"), runs the shell function `answer` on them (with the command's number in
// `number`), which prints the reply and may set `status`, and then writes {readyN} to standard output and the -echo4
// text, with
// ${status} replaced, to standard error. "-stay_open False" makes it write the file `ended`
// and end. `answer` is given as the text of its body.
[[nodiscard]] QByteArray stay_open_body(const QByteArray &answer = R"(cat "$here/reply"; echo)");

// Whether the process `pid` (as text) has ended: gone, or a zombie that its new parent has
// not reaped yet.
[[nodiscard]] bool process_ended(const QByteArray &pid);

class StandInExifTool {
public:
    explicit StandInExifTool(const QByteArray &body = R"(cat "$here/reply")", bool alone_on_path = false);
    ~StandInExifTool();
    StandInExifTool(const StandInExifTool &) = delete;
    StandInExifTool &operator=(const StandInExifTool &) = delete;

    void set_reply(const QByteArray &reply) const;
    [[nodiscard]] QString dir() const { return dir_.path(); }
    [[nodiscard]] QStringList received_arguments() const;
    [[nodiscard]] QByteArray received_input() const;
    [[nodiscard]] QByteArray file(const QString &name) const;

private:
    QTemporaryDir dir_;
    QByteArray old_path_;
};
