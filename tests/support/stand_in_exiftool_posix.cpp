#include "stand_in_exiftool_posix.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>

namespace {

void write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// `text` as one word of a shell command.
QByteArray shell_quoted(QByteArray text) { return "'" + text.replace("'", "'\\''") + "'"; }

} // namespace

bool process_ended(const QByteArray &pid)
{
    QFile stat("/proc/" + QString::fromLatin1(pid.trimmed()) + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state follows the name in parentheses, which may itself contain `)`: in `42 (a) b) Z 1`
    // the last one is found, and two characters on is `Z`.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

bool stop_for(qint64 group, std::chrono::seconds pause)
{
    const qint64 target = group != 0 ? -group : QCoreApplication::applicationPid();
    // The helper has to run before the stop, since a stopped program could not start it; `--`
    // keeps a negative id, which means a whole group, from being read as an option.
    return QProcess::startDetached(QStringLiteral("sh"),
               { QStringLiteral("-c"), QStringLiteral(R"(sleep "$1"; kill -s CONT -- "$2")"), QStringLiteral("sh"),
                   QString::number(pause.count()), QString::number(target) })
        && ::kill(static_cast<pid_t>(target), SIGSTOP) == 0;
}

// Signal 0 only asks whether the process exists; a zombie still does, until it is reaped.
bool process_reaped(const QByteArray &pid) { return ::kill(pid.trimmed().toInt(), 0) != 0 && errno == ESRCH; }

QByteArray stay_open_body(const QByteArray &answer)
{
    const QByteArray definition = answer.isEmpty() ? QByteArray() : "answer() {\n" + answer + "\n}\n";
    return definition + ". " + shell_quoted(KESTROVA_STAND_IN_EXIFTOOL_POSIX) + "\n";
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
    // Left in place, it would make `split` add an empty argument at the end.
    all.chop(1); // the last terminator
    for (const QByteArray &argument : all.split('\0'))
        arguments.append(QString::fromUtf8(argument));
    return arguments;
}

QByteArray StandInExifTool::received_input() const { return file(QStringLiteral("stdin")); }
