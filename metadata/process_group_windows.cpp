#include "process_group.h"

#include <QProcess>

#include <windows.h>

namespace kestrova {
namespace {

// A job that kills what is in it when its last handle closes.
HANDLE kill_on_close_job()
{
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        ::CloseHandle(job);
        return nullptr;
    }
    return job;
}

// This program puts itself into a job of its own before it starts its first child, and keeps the
// job's one handle until it ends: every child is then born in it, and dies with the program even
// before it has joined its own job (which it does while suspended, below).
void join_program_job()
{
    static const bool joined = [] {
        HANDLE job = kill_on_close_job();
        if (job != nullptr && !::AssignProcessToJobObject(job, ::GetCurrentProcess())) {
            ::CloseHandle(job);
            return false;
        }
        return job != nullptr;
    }();
    (void)joined;
}

} // namespace

// The child starts suspended, so that it cannot start a process of its own before it is in
// the job; every process it starts later joins the job by itself. Closing the job's last
// handle, at the latest when this program ends in any way, kills whatever still runs in it.
ProcessGroup::ProcessGroup(QProcess &process)
    : process_(process)
    , job_(kill_on_close_job())
{
    join_program_job();
    // QProcess keeps the PROCESS_INFORMATION it hands over here until the child is reaped.
    process.setCreateProcessArgumentsModifier([this](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= CREATE_SUSPENDED;
        information_ = arguments->processInformation;
    });
}

ProcessGroup::~ProcessGroup()
{
    if (job_ != nullptr)
        ::CloseHandle(job_);
}

void ProcessGroup::started()
{
    if (information_ == nullptr)
        return;
    // Without a job (none could be made, or the system allows no nested jobs) the child still
    // runs; only its own children are then not killed with it.
    in_job_ = job_ != nullptr && ::AssignProcessToJobObject(job_, information_->hProcess);
    ::ResumeThread(information_->hThread);
    information_ = nullptr;
}

void ProcessGroup::kill()
{
    if (in_job_)
        ::TerminateJobObject(job_, 1);
    process_.kill();
}

} // namespace kestrova
