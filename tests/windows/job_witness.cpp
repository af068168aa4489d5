// A program of the tests under Wine that starts ExifTool as Kestrova's programs do, and then other
// programs as the file dialog would open them, to see which die with it:
//
//   job_witness.exe EXIFTOOL CREATED SHELLED
//
// It starts EXIFTOOL in its stay-open mode and waits for its answer to -ver; then starts the
// program CREATED with CreateProcessW and the program SHELLED with ShellExecuteExW, each with the
// argument --wait; writes "ready" to standard output and waits to be killed.
#include "exiftool/exiftool_session.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::wstring wide(const QString &text) { return text.toStdWString(); }

bool create(const QString &program)
{
    std::wstring command = L"\"" + wide(program) + L"\" --wait";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child {};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        return false;
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return true;
}

bool shell_execute(const QString &program)
{
    const std::wstring file = wide(program);
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = file.c_str();
    info.lpParameters = L"--wait";
    info.nShow = SW_HIDE;
    return ::ShellExecuteExW(&info) != FALSE;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    kestrova::ExifToolSession exiftool(arguments[1]);
    QEventLoop loop;
    bool answered = false;
    QObject::connect(&exiftool, &kestrova::ExifToolSession::answered, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QObject::connect(&exiftool, &kestrova::ExifToolSession::failed, &loop, &QEventLoop::quit);
    exiftool.send({ "-ver" });
    loop.exec();
    if (!answered || !create(arguments[2]) || !shell_execute(arguments[3]))
        return 1;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    ::Sleep(INFINITE);
    return 0;
}
