#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

// The body of a StandInExifTool that holds ExifTool's stay-open conversation: the POSIX stand-in
// (stand_in_exiftool_posix.sh, which tells what it reads, writes and records), run in the script's
// own shell, answering each command with `answer`, the body of a shell function; without one, with
// the file `reply` and a line feed.
[[nodiscard]] QByteArray stay_open_body(const QByteArray &answer = {});

// Whether the process `pid` (as text) has ended: gone, or a zombie that its new parent has
// not reaped yet.
[[nodiscard]] bool process_ended(const QByteArray &pid);
// Whether the process `pid` (as text) is gone for good: a child of the tests' own that has
// ended and been reaped.
[[nodiscard]] bool process_reaped(const QByteArray &pid);

// Stops the process group `group`, or with 0 this program itself, for `pause`, as a shell's
// Ctrl+Z and `fg` would; a process of its own lets it go on again. False when it could not.
[[nodiscard]] bool stop_for(qint64 group, std::chrono::seconds pause);

// A body for StandInExifTool that answers as ExifTool answers for one file: the file `reply`,
// the last argument (the file asked for; with "-@ -", the argument file's last line) the
// SourceFile of its first object, which a SourceFile of the reply's own overrides. A reply that
// does not begin with "[{" goes as it is.
inline constexpr char reply_naming_the_file[] = R"sh(for last; do :; done
if [ "$last" = - ]; then last=$(tail -n 1); fi
if [ "$(head -c 2 "$here/reply")" = '[{' ]; then
    printf '[{"SourceFile":"%s"' "$(printf '%s' "$last" | sed -e ':a' -e 'N' -e '$!ba' -e 's/[\\"]/\\&/g' -e 's/\t/\\t/g' -e 's/\n/\\n/g')"
    tail -c +3 "$here/reply" | sed '1s/^[^}]/,&/'
else
    cat "$here/reply"
fi)sh";

// A stand-in `exiftool`: a small shell script, first on PATH while this object lives, that
// records its arguments (in the file `args`, each ending in a zero byte) and its process id (in
// `pid`), and then runs `body`: the stay-open stand-in (stay_open_body), or a few lines for one
// odd behaviour. In the body, `$here` is the script's folder; the default body prints the file
// `reply` there, naming the file asked for (reply_naming_the_file).
class StandInExifTool {
public:
    explicit StandInExifTool(const QByteArray &body = reply_naming_the_file, bool alone_on_path = false);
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
