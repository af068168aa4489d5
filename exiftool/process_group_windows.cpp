#include "exiftool/process_group.h"

#include <QProcess>

#include <vector>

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

// Whether a process can be created inside a job (PROC_THREAD_ATTRIBUTE_JOB_LIST): on Windows 10
// and later, which Qt 6 needs anyway, and under Wine 8. Earlier systems refuse the attribute.
bool creates_inside_jobs()
{
    static const bool supported = [] {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<char> buffer(size);
        auto *list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size))
            return false;
        HANDLE job = nullptr;
        const bool taken
            = ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job, sizeof job, nullptr, nullptr);
        ::DeleteProcThreadAttributeList(list);
        return taken;
    }();
    return supported;
}

// Where the system cannot create a process inside a job, this program puts itself into a job
// that kills on close before its first ExifTool, and keeps the job's one handle until it ends,
// so that an ExifTool killed while still suspended, before it has joined its own job, goes too.
// Everything else that it starts (what the file dialog opens, say) breaks away from that job
// silently and outlives the program; only while an ExifTool is being made does a child stay in.
HANDLE program_job()
{
    static const HANDLE job = [] {
        HANDLE made = kill_on_close_job();
        if (made != nullptr && !::AssignProcessToJobObject(made, ::GetCurrentProcess())) {
            ::CloseHandle(made);
            return HANDLE(nullptr);
        }
        return made;
    }();
    return job;
}

void let_children_break_away(bool allowed)
{
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    limits.BasicLimitInformation.LimitFlags
        = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | (allowed ? JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK : 0);
    ::SetInformationJobObject(program_job(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
}

} // namespace

struct ProcessGroup::CreationInJob {
    std::vector<char> attributes; // a PROC_THREAD_ATTRIBUTE_LIST naming the job
    STARTUPINFOEXW startup {};

    explicit CreationInJob(HANDLE &job)
    {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        attributes.resize(size);
        ::InitializeProcThreadAttributeList(list(), 1, 0, &size);
        ::UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job, sizeof job, nullptr, nullptr);
    }
    ~CreationInJob() { ::DeleteProcThreadAttributeList(list()); }
    CreationInJob(const CreationInJob &) = delete;
    CreationInJob &operator=(const CreationInJob &) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST list() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data()); }
};

// The child is born inside its own job where the system allows, so that it is never outside
// one; elsewhere it starts suspended inside the program's job and joins its own before it runs.
// Either way every process it starts joins the job by itself, and closing the job's last handle,
// at the latest when this program ends in any way, kills whatever still runs in it.
ProcessGroup::ProcessGroup(QProcess &process)
    : process_(process)
    , job_(kill_on_close_job())
{
    if (job_ == nullptr)
        return; // the child still runs; only its own children are then not killed with it
    if (creates_inside_jobs()) {
        // The list holds the job handle's address: job_ stays where it is for as long.
        creation_ = std::make_unique<CreationInJob>(job_);
        // QProcess hands over its STARTUPINFO, which goes into the extended one, with the list.
        process.setCreateProcessArgumentsModifier([this](QProcess::CreateProcessArguments *arguments) {
            STARTUPINFOEXW &startup = creation_->startup;
            startup.StartupInfo = *arguments->startupInfo;
            startup.StartupInfo.cb = sizeof startup;
            startup.lpAttributeList = creation_->list();
            arguments->startupInfo = &startup.StartupInfo;
            arguments->flags |= EXTENDED_STARTUPINFO_PRESENT;
        });
        in_job_ = true;
        return;
    }
    if (program_job() == nullptr)
        return;
    // QProcess keeps the PROCESS_INFORMATION it hands over here until the child is reaped.
    process.setCreateProcessArgumentsModifier([this](QProcess::CreateProcessArguments *arguments) {
        let_children_break_away(false);
        arguments->flags |= CREATE_SUSPENDED;
        information_ = arguments->processInformation;
    });
}

ProcessGroup::~ProcessGroup()
{
    if (information_ != nullptr)
        let_children_break_away(true); // the child could not be started
    if (job_ != nullptr)
        ::CloseHandle(job_);
}

void ProcessGroup::started()
{
    if (information_ == nullptr)
        return;
    in_job_ = ::AssignProcessToJobObject(job_, information_->hProcess);
    let_children_break_away(true);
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
