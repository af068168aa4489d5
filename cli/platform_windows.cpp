/*
 * Does for Windows what the program needs of its system, turning between the UTF-8 bytes used
 * inside and the UTF-16 of the wide system calls. Output goes through StandardStream, which finds
 * out once, when made, whether it faces a console and picks its way of writing by that. Wildcard
 * patterns are expanded here into paths. The status line's width passes from note_status_line to a
 * console control handler that runs in another thread.
 */
#include "cli/platform.h"

#include <QIODevice>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

#include <shellapi.h>

namespace kestrova {
namespace {

QString system_error(DWORD number) { return qt_error_string(static_cast<int>(number)); }

// A standard stream through the system's own functions: WriteConsoleW for a console, with the
// text decoded from UTF-8 (a character may come in two writes); WriteFile, byte for byte, for
// anything else.
class StandardStream final : public QIODevice {
public:
    explicit StandardStream(DWORD which)
        : handle_(::GetStdHandle(which))
    {
        // GetConsoleMode succeeds for console handles alone, so its result tells a console from a
        // file or a pipe; the mode itself is not used.
        DWORD mode = 0;
        console_ = ::GetConsoleMode(handle_, &mode) != 0;
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    // May take fewer bytes than offered: of 3 MiB, one call takes at most the first 1 MiB and
    // returns the count, and the rest is left to the caller.
    qint64 writeData(const char *data, qint64 size) override
    {
        // At most a chunk at a time, which a DWORD counts.
        const auto chunk = static_cast<DWORD>(std::min<qint64>(size, 1 << 20));
        return console_ ? write_console(data, chunk) : write_file(data, chunk);
    }

private:
    qint64 write_file(const char *data, DWORD size)
    {
        DWORD written = 0;
        if (::WriteFile(handle_, data, size, &written, nullptr))
            return written;
        const DWORD error = ::GetLastError();
        // All three become one text, so that errorString() equals reader_gone_reason() whichever
        // of them the system gave.
        const bool reader_gone
            = error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
        setErrorString(reader_gone ? reader_gone_reason() : system_error(error));
        return -1;
    }

    // Counts in bytes of UTF-8, not in the UTF-16 units written. When the two bytes of "é" (C3 A9)
    // come in separate writes, the first decodes to no text, the loop does not run and 1 is
    // returned; the decoder keeps C3 until A9 completes it.
    qint64 write_console(const char *data, DWORD size)
    {
        const QString text = decoder_.decode(QByteArrayView(data, size));
        for (qsizetype done = 0; done < text.size();) {
            DWORD written = 0;
            if (!::WriteConsoleW(
                    handle_, text.utf16() + done, static_cast<DWORD>(text.size() - done), &written, nullptr)) {
                setErrorString(system_error(::GetLastError()));
                return -1;
            }
            // WriteConsoleW may take only part of the text, so the loop goes on from there.
            done += written;
        }
        return size;
    }

    HANDLE handle_;
    bool console_ = false;
    QStringDecoder decoder_ { QStringDecoder::Utf8 };
};

} // namespace

QByteArrayList program_arguments(int, char *[])
{
    QByteArrayList arguments;
    int count = 0;
    // The array and its strings are one block, which a single LocalFree releases.
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.append(QString::fromWCharArray(wide[i]).toUtf8());
    ::LocalFree(wide);
    return arguments;
}

void prepare_process() { _setmode(_fileno(stdout), _O_BINARY); }

bool is_terminal(std::FILE *stream) { return _isatty(_fileno(stream)) != 0; }

std::unique_ptr<QIODevice> open_standard_stream(int descriptor)
{
    return std::make_unique<StandardStream>(descriptor == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

QString reader_gone_reason() { return system_error(ERROR_NO_DATA); }

std::optional<WildcardMatches> wildcard_matches(const QByteArray &argument)
{
    // For "photos\*.jpg" the folder part is the first 7 characters, "photos\", and the last
    // component "*.jpg"; "C:*.jpg" has no separator and is cut after 2.
    const QString pattern = QString::fromUtf8(argument);
    // The folder part: up to the last separator, or the drive of "C:*.jpg".
    qsizetype folder_end = std::max(pattern.lastIndexOf(u'\\'), pattern.lastIndexOf(u'/')) + 1;
    if (folder_end == 0 && pattern.size() >= 2 && pattern[1] == u':')
        folder_end = 2;
    const QStringView last = QStringView(pattern).mid(folder_end);
    // Only the last component counts: "a*\b.jpg" is no pattern here.
    if (!last.contains(u'*') && !last.contains(u'?'))
        return std::nullopt;
    WildcardMatches matches;
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileExW(
        reinterpret_cast<const wchar_t *>(pattern.utf16()), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        matches.problem = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
            ? QStringLiteral("no file matches")
            : QStringLiteral("could not look for matching files: ") + system_error(error);
        return matches;
    }
    // The system returns bare names, so the folder part goes back in front of each, as the user
    // wrote it.
    const QByteArray folder = pattern.left(folder_end).toUtf8();
    do {
        const QString name = QString::fromWCharArray(entry.cFileName);
        if (name != u"." && name != u"..")
            matches.paths.append(folder + name.toUtf8());
    } while (::FindNextFileW(search, &entry));
    // Read before FindClose, which may change the last error.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    // Also the case when only "." and ".." matched, as "*" does in an empty folder.
    if (matches.paths.isEmpty())
        matches.problem = error == ERROR_NO_MORE_FILES
            ? QStringLiteral("no file matches")
            : QStringLiteral("could not look for matching files: ") + system_error(error);
    return matches;
}

namespace {

// Atomic because the control handler reads it in a thread other than the one that sets it.
std::atomic<qsizetype> status_line_width = 0;

// Runs in a thread of its own that the system starts; the default handler after it ends the
// program.
BOOL WINAPI blank_status_line(DWORD)
{
    if (const qsizetype width = status_line_width.load(); width > 0) {
        const std::wstring blanks = L"\r" + std::wstring(static_cast<std::size_t>(width), L' ') + L"\r";
        DWORD written = 0;
        ::WriteConsoleW(
            ::GetStdHandle(STD_ERROR_HANDLE), blanks.data(), static_cast<DWORD>(blanks.size()), &written, nullptr);
    }
    return FALSE;
}

} // namespace

void stop_exiftool_on_termination_signals() { ::SetConsoleCtrlHandler(blank_status_line, TRUE); }

void note_status_line(qsizetype width) { status_line_width = width; }

} // namespace kestrova
