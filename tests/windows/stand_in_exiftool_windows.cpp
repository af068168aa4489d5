// A stand-in for ExifTool's Windows executable, for the tests under Wine. It takes its commands
// from an argument file on standard input, in both ways Kestrova talks to ExifTool:
//
//   exiftool.exe -@ -                  all of standard input is one command;
//   exiftool.exe -stay_open True -@ -  a line -execute[N] ends each command, which is answered
//                                      with the reply and "{ready[N]}"; -stay_open False ends.
//
// Each command's arguments are appended to exiftool-log.jsonl beside the executable, as one
// JSON object per line in UTF-8: {"command_line": [...], "arguments": [...]}. The answer is the
// bytes of reply.json beside the executable, or a version line for a command holding -ver. The
// text after -echo4 goes to standard error once the reply is written, with ${status} as 0.
//
// With a file named hang beside the executable, no command is answered: the stand-in starts a
// copy of itself that waits for ever (as the real ExifTool behind a wrapper would), writes the
// file hanging beside the executable, and waits for ever too.
//
// Only the Windows API is used, so that bytes pass unchanged (no text-mode line ends) and the
// program runs from any folder without the compiler's DLLs.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring beside_executable(const wchar_t *name)
{
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

void write_all(HANDLE handle, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr))
            ExitProcess(3);
        done += written;
    }
}

std::string read_file(const std::wstring &path)
{
    const HANDLE file = CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

std::string json_string(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string json_array(const std::vector<std::string> &items)
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += json_string(items[i]);
    }
    return out + ']';
}

void log_command(const std::vector<std::string> &command_line, const std::vector<std::string> &arguments)
{
    const HANDLE log = CreateFileW(beside_executable(L"exiftool-log.jsonl").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        ExitProcess(3);
    std::string line = "{\"command_line\": ";
    line += json_array(command_line);
    line += ", \"arguments\": ";
    line += json_array(arguments);
    line += "}\n";
    write_all(log, line);
    CloseHandle(log);
}

bool holds(const std::vector<std::string> &arguments, const char *argument)
{
    for (const std::string &a : arguments)
        if (a == argument)
            return true;
    return false;
}

bool exists_beside_executable(const wchar_t *name)
{
    return GetFileAttributesW(beside_executable(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

[[noreturn]] void hang()
{
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    std::wstring command = L"\"" + self + L"\" --wait";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        ExitProcess(3);
    const HANDLE marker = CreateFileW(beside_executable(L"hanging").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(marker);
    Sleep(INFINITE);
    ExitProcess(0);
}

// Answers one command; returns the text that follows -echo4, if any.
std::string answer(const std::vector<std::string> &command_line, const std::vector<std::string> &arguments)
{
    log_command(command_line, arguments);
    if (exists_beside_executable(L"hang"))
        hang();
    write_all(GetStdHandle(STD_OUTPUT_HANDLE),
        holds(arguments, "-ver") ? std::string("12.57\n") : read_file(beside_executable(L"reply.json")));
    std::string text;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-echo4")
            text = arguments[i + 1];
    const std::string_view status = "${status}";
    std::string echo;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(status, at);
        echo.append(text, at, next == std::string::npos ? std::string::npos : next - at);
        if (next == std::string::npos)
            return echo;
        echo += '0';
        at = next + status.size();
    }
}

// One line of an argument file as ExifTool takes it: without leading blanks and the line end;
// blank lines and comments are no arguments.
bool argument_of_line(std::string line, std::string &argument)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#')
        return false;
    argument = line.substr(start);
    return true;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc == 2 && std::wstring_view(argv[1]) == L"--wait")
        Sleep(INFINITE);
    std::vector<std::string> command_line;
    for (int i = 1; i < argc; ++i)
        command_line.push_back(utf8(argv[i]));
    bool stay_open = false;
    for (std::size_t i = 0; i + 1 < command_line.size(); ++i)
        if (command_line[i] == "-stay_open")
            stay_open = command_line[i + 1] == "True" || command_line[i + 1] == "true" || command_line[i + 1] == "1";

    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::vector<std::string> arguments;
    std::string pending;
    std::string previous;
    char buffer[4096];
    DWORD got = 0;
    for (bool open = true; open;) {
        open = ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0;
        if (open)
            pending.append(buffer, got);
        else if (!pending.empty())
            pending += '\n'; // the last line need not end with a line feed
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string argument;
            const bool is_argument = argument_of_line(pending.substr(0, end + 1), argument);
            pending.erase(0, end + 1);
            if (!is_argument)
                continue;
            if (stay_open && argument.rfind("-execute", 0) == 0) {
                const std::string echo = answer(command_line, arguments);
                if (!echo.empty())
                    write_all(GetStdHandle(STD_ERROR_HANDLE), echo + '\n');
                std::string ready = "{ready";
                ready += argument.substr(8);
                ready += "}\n";
                write_all(GetStdHandle(STD_OUTPUT_HANDLE), ready);
                arguments.clear();
            } else if (stay_open && previous == "-stay_open" && (argument == "False" || argument == "0")) {
                arguments.pop_back();
                return 0;
            } else {
                arguments.push_back(argument);
            }
            previous = argument;
        }
    }
    if (!stay_open)
        answer(command_line, arguments);
    return 0;
}
