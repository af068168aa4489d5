#include "stand_in_exiftool.h"

#include <QFile>

namespace {

void write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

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

void StandInExifTool::set_reply(const QByteArray &reply) const { write_file(dir_.filePath(QStringLiteral("reply")), reply); }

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
    all.chop(1); // the last terminator
    for (const QByteArray &argument : all.split('\0'))
        arguments.append(QString::fromUtf8(argument));
    return arguments;
}

QByteArray StandInExifTool::received_input() const { return file(QStringLiteral("stdin")); }
