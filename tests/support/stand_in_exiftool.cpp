/*
 * Puts a shell script named exiftool into a temporary folder and changes PATH so that programs
 * started by name find it. Test and script then talk through files in that folder: the test writes
 * reply, and the script leaves args, pid and whatever its body records. PATH belongs to the whole
 * process, so objects that overlap must go in the reverse order of their creation.
 */
#include "stand_in_exiftool.h"

#include <QFile>

#include <cerrno>
#include <csignal>

namespace {

void write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

bool process_ended(const QByteArray &pid)
{
    // The pid usually comes from a file written by echo, so its line feed is trimmed before it
    // becomes part of the path.
    QFile stat("/proc/" + QString::fromLatin1(pid.trimmed()) + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

// Signal 0 sends nothing and only asks whether the process exists. A zombie still does, so this
// stays false until it has been reaped.
bool process_reaped(const QByteArray &pid) { return ::kill(pid.trimmed().toInt(), 0) != 0 && errno == ESRCH; }

QByteArray stay_open_body(const QByteArray &answer)
{
    // The loop gathers lines as positional parameters until -execute: "-execute5" leaves 5 in
    // number and ends the reply with {ready5}. The answer function runs in the same shell, so a
    // status it sets reaches the sed that fills in the -echo4 text.
    return "answer() {\n" + answer
        + "\n}\n"
          R"(echo4=
set --
while IFS= read -r line; do
    case $line in
    -execute*)
        printf '%s\n' "$@" -- >> "$here/commands"
        status=0
        number=${line#-execute}
        answer "$@"
        printf '{ready%s}\n' "$number"
        if [ -n "$echo4" ]; then printf '%s\n' "$echo4" | sed "s/\${status}/$status/g" >&2; fi
        echo4=
        set -- ;;
    -echo4) IFS= read -r echo4 ;;
    -stay_open) IFS= read -r value; if [ "$value" = False ]; then echo ended > "$here/ended"; exit 0; fi ;;
    *) set -- "$@" "$line" ;;
    esac
done
if [ $# -gt 0 ]; then
    printf '%s\n' "$@" -- >> "$here/commands"
    answer "$@"
fi)";
}

StandInExifTool::StandInExifTool(const QByteArray &body, bool alone_on_path)
    : old_path_(qgetenv("PATH"))
{
    const QByteArray script = "#!/bin/sh\n"
                              "here=\"$(dirname \"$0\")\"\n"
                              "printf '%s\\0' \"$@\" > \"$here/args\"\n"
                              "echo $$ > \"$here/pid\"\n"
        + body + "\n";
    const QString path = dir_.filePath(QStringLiteral("exiftool"));
    write_file(path, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    set_reply("[{}]");
    // With alone_on_path the old entries are left out, so no other exiftool can be found by name.
    qputenv("PATH", alone_on_path ? QFile::encodeName(dir_.path()) : QFile::encodeName(dir_.path()) + ':' + old_path_);
}

StandInExifTool::~StandInExifTool() { qputenv("PATH", old_path_); }

void StandInExifTool::set_reply(const QByteArray &reply) const
{
    write_file(dir_.filePath(QStringLiteral("reply")), reply);
}

QByteArray StandInExifTool::file(const QString &name) const
{
    QFile file(dir_.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList StandInExifTool::received_arguments() const
{
    QStringList arguments;
    QByteArray all = file(QStringLiteral("args"));
    if (all.isEmpty())
        return arguments;
    // "a", zero, "b", zero would otherwise split into three parts, the last one empty.
    all.chop(1); // the last terminator
    for (const QByteArray &argument : all.split('\0'))
        arguments.append(QString::fromUtf8(argument));
    return arguments;
}

QByteArray StandInExifTool::received_input() const { return file(QStringLiteral("stdin")); }
