#include "exiftool/exiftool_process.h"

#include "exiftool/command_stream.h"
#include "exiftool/exiftool_error.h"
#include "exiftool/process_group.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kestrova {
namespace {

constexpr qsizetype error_line_limit = 300;

ExifToolError start_failure(const QString &executable, const QString &reason)
{
    return ExifToolError(QStringLiteral("could not start '%1': %2").arg(executable, reason).toStdString());
}

// The interpreter a script names on its first line ("#!/usr/bin/perl -w"), or nothing.
QString script_interpreter(const QString &program)
{
    QFile file(program);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray first_line = file.readLine(4096);
    if (!first_line.startsWith("#!"))
        return {};
    const QList<QByteArray> words = first_line.mid(2).simplified().split(' ');
    return QFile::decodeName(words.front());
}

} // namespace

QString resolve_program(const QString &executable)
{
    if (!executable.contains(u'/') && !executable.contains(u'\\')) {
        const QString found = QStandardPaths::findExecutable(executable);
        if (found.isEmpty())
            throw start_failure(executable, QStringLiteral("no such program on the search path (PATH)"));
        return found;
    }
    const QFileInfo info(executable);
    if (!info.exists())
        throw start_failure(executable, QStringLiteral("no such file"));
    if (info.isDir())
        throw start_failure(executable, QStringLiteral("it is a directory"));
    if (!info.isExecutable())
        throw start_failure(executable, QStringLiteral("it is not executable"));
    return executable;
}

void start_exiftool(QProcess &process, ProcessGroup &group, CommandStream *commands, const QString &executable,
    const QString &program, const QStringList &arguments)
{
#if !defined(Q_OS_WIN)
    // Short of file descriptors, QProcess gives a wrong reason or none ("No such file or
    // directory" from Qt 6.4), so the system is asked first. QProcess takes up to eight at once
    // while it starts a program (Qt 6.4: standard input, a pipe for each output, a pipe to
    // learn of the start, one for the child's end), the command stream two.
    if (const std::optional<QString> shortage = descriptor_shortage(commands ? 10 : 8))
        throw start_failure(executable, *shortage);
#endif
    if (commands) {
        try {
            commands->attach(process);
        } catch (const ExifToolError &error) {
            throw start_failure(executable, QString::fromUtf8(error.what()));
        }
    } else {
        process.setStandardInputFile(QProcess::nullDevice());
    }
    process.start(program, arguments);
    const bool started = process.waitForStarted();
    if (commands)
        commands->started();
    if (started) {
        group.started();
        return;
    }
    // The program was found and may be run, so a failing exec may be the interpreter of a
    // script that is missing, not ExifTool.
    const QString interpreter = script_interpreter(program);
    if (!interpreter.isEmpty() && !QFileInfo(interpreter).isExecutable())
        throw start_failure(executable,
            QStringLiteral("its script's interpreter '%1' could not be started (%2)")
                .arg(interpreter, process.errorString()));
    throw start_failure(executable, process.errorString());
}

QString time_out_description(std::chrono::milliseconds limit)
{
    return QStringLiteral("ExifTool did not answer within %1 seconds").arg(static_cast<double>(limit.count()) / 1000.0);
}

QString stopped_description(bool crashed)
{
    return crashed ? QStringLiteral("ExifTool stopped before it finished its reply (it crashed or was killed)")
                   : QStringLiteral("ExifTool stopped before it finished its reply");
}

QString reply_too_large_description(qsizetype limit)
{
    return QStringLiteral("ExifTool's reply is larger than %1 MB, more than any file's metadata")
        .arg(limit / (1024 * 1024));
}

void ErrorHead::append(const QByteArray &bytes)
{
    if (head_.size() < error_head_limit)
        head_ += bytes.first(std::min(bytes.size(), error_head_limit - head_.size()));
}

QString error_line_of(const QByteArray &standard_error)
{
    QString first;
    for (const QByteArray &raw : standard_error.first(std::min(standard_error.size(), error_head_limit)).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u"Error:")) {
            first = line.mid(6).trimmed();
            break;
        }
        if (first.isEmpty())
            first = line;
    }
    if (first.size() > error_line_limit)
        first = first.left(error_line_limit) + QStringLiteral("...");
    return first;
}

} // namespace kestrova
