#include "process_group.h"

#include <QProcess>

#include <windows.h>

namespace kestrova {

// The child starts suspended, so that it cannot start a process of its own before it is in
// the job; every process it starts later joins the job by itself. Closing the job's last
// handle, at the latest when this program ends in any way, kills whatever still runs in it.
ProcessGroup::ProcessGroup(QProcess &process)
    : process_(process)
{
    job_ = ::CreateJobObjectW(nullptr, nullptr);
    if (job_ != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!::SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            ::CloseHandle(job_);
            job_ = nullptr;
        }
    }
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
