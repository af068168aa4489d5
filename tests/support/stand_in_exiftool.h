#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// The body of a stand-in ExifTool (StandInExifTool) that reads its arguments from standard
// input (-@ -), one per line, as ExifTool does. In the stay-open conversation (-stay_open True
// -@ -) each command ends with -execute<N>: the stand-in appends the command's arguments to the
// file `commands` (one per line, then a line "--"), runs the shell function `answer` on them
// with N in `number` (it prints the reply and may set `status`), and then writes {readyN} to
// standard output and the -echo4 text, ${status} replaced, to standard error. "-stay_open False"
// makes it write the file `ended` and end. Without -execute, the arguments read up to the end of
// standard input make one command. `answer` is given as the text of its body.
[[nodiscard]] QByteArray stay_open_body(const QByteArray &answer = R"(cat "$here/reply"; echo)");

// Whether the process `pid` (as text) has ended: gone, or a zombie that its new parent has
// not reaped yet.
[[nodiscard]] bool process_ended(const QByteArray &pid);
// Whether the process `pid` (as text) is gone for good: a child of the tests' own that has
// ended and been reaped.
[[nodiscard]] bool process_reaped(const QByteArray &pid);

// A stand-in `exiftool`: a small shell script, first on PATH while this object lives, that
// records its arguments (in the file `args`, each ending in a zero byte) and its process id (in
// `pid`), and then runs `body`. In the body, `$here` is the script's folder; the default body
// prints the file `reply` there.
class StandInExifTool {
public:
    explicit StandInExifTool(const QByteArray &body = R"(cat "$here/reply")", bool alone_on_path = false);
    ~StandInExifTool();
    StandInExifTool(const StandInExifTool &) = delete;
    StandInExifTool &operator=(const StandInExifTool &) = delete;

    void set_reply(const QByteArray &reply) const;
    [[nodiscard]] QString dir() const { return dir_.path(); }
    // The script itself, to run it by its path.
    [[nodiscard]] QString program() const { return dir_.filePath(QStringLiteral("exiftool")); }
    [[nodiscard]] QStringList received_arguments() const;
    [[nodiscard]] QByteArray received_input() const;
    [[nodiscard]] QByteArray file(const QString &name) const;

private:
    QTemporaryDir dir_;
    QByteArray old_path_;
};
