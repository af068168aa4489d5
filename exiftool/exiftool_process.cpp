#include "exiftool/exiftool_process.h"

#include "exiftool/command_stream.h"
#include "exiftool/process_group.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace kestrova {

using namespace std::chrono;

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

// Perl's \s, which ExifTool strips from the start of a plain line; 0x85 and 0xA0 count in some
// of its string modes.
bool is_stripped_blank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r' || byte == '\x85'
        || byte == '\xA0';
}

bool fits_plain_line(const QByteArray &argument)
{
    return !argument.isEmpty() && !argument.contains('\n') && !argument.contains('\r')
        && !is_stripped_blank(argument.front()) && argument.front() != '#';
}

QByteArray c_string_line(const QByteArray &argument)
{
    if (argument.contains('$') || argument.contains('@'))
        throw ExifToolError(QStringLiteral("cannot hand the argument '%1' to ExifTool in an argument file")
                                .arg(QString::fromUtf8(argument).replace(u'\n', u' ').replace(u'\r', u' '))
                                .toStdString());
    QByteArray line = "#[CSTR]";
    for (const char byte : argument) {
        if (byte == '\\')
            line += "\\\\";
        else if (byte == '\n')
            line += "\\n";
        else if (byte == '\r')
            line += "\\r";
        else
            line += byte;
    }
    return line;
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
        if (const std::optional<QString> problem = commands->attach(process))
            throw start_failure(executable, *problem);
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

QByteArray argument_file(const QByteArrayList &arguments)
{
    QByteArray file;
    for (const QByteArray &argument : arguments) {
        file += fits_plain_line(argument) ? argument : c_string_line(argument);
        file += '\n';
    }
    return file;
}

RunningTimeLimit::RunningTimeLimit(milliseconds limit, Clock clock)
    : limit_(limit)
    , clock_(std::move(clock))
{
}

void RunningTimeLimit::start(qint64 pid)
{
    pid_ = pid;
    last_ = clock_();
    counted_ = {};
    uncounted_ = {};
}

bool RunningTimeLimit::tick()
{
    const steady_clock::time_point now = clock_();
    const steady_clock::duration gap = now - std::exchange(last_, now);
    if (gap > longest_gap)
        return expired();
    // ExifTool's state is looked at once a tick however often this is called, as when a reply
    // comes in many small reads.
    uncounted_ += gap;
    if (uncounted_ >= tick_interval) {
        if (!process_is_stopped(pid_))
            counted_ += uncounted_;
        uncounted_ = {};
    }
    return expired();
}

milliseconds RunningTimeLimit::until_next_tick() const
{
    const auto left = duration_cast<milliseconds>(limit_ - counted_);
    return std::clamp(left, milliseconds(1), duration_cast<milliseconds>(tick_interval));
}

bool process_is_stopped(qint64 pid)
{
#if defined(Q_OS_LINUX)
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "PID (NAME) STATE ...", where the name may hold anything, ')' too.
    const QByteArray line = stat.read(4096);
    const qsizetype name_end = line.lastIndexOf(')');
    if (name_end < 0 || name_end + 2 >= line.size())
        return false;
    const char state = line.at(name_end + 2);
    return state == 'T' || state == 't';
#else
    Q_UNUSED(pid);
    return false;
#endif
}

} // namespace kestrova
