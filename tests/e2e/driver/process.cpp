#include "driver/driver.h"

#include <tlhelp32.h>
#include <winternl.h>

#include <stdlib.h>

namespace e2e {

// The debugger's side, debug_output.cpp.
bool startDebugged(SetupProcess& setup, const SetupStart& start, const std::string& exe, std::vector<char>& commandLine,
                   const char* folder, PROCESS_INFORMATION* info);
void endDebugSession(SetupProcess& setup);

std::string setupExePath() {
    return windowsPathOf(SETUP_EXE_PATH);
}

std::string joinWindowsPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // The last byte alone can be a trail byte of 0x5C; look at the last
    // character instead.
    const char* last = folder.c_str();
    for (const char* p = folder.c_str(); *p != '\0'; p = CharNextA(p)) last = p;
    bool endsWithSlash = *last == '\\' && last + 1 == folder.c_str() + folder.size();
    return endsWithSlash ? folder + name : folder + "\\" + name;
}

static uint64_t creationTime(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return ((uint64_t)created.dwHighDateTime << 32) | created.dwLowDateTime;
}

// The processes of the prefix. On a loaded machine Wine's
// CreateToolhelp32Snapshot now and then fails; it is tried again a few
// times before the list counts as empty.
static std::vector<PROCESSENTRY32> processEntries() {
    std::vector<PROCESSENTRY32> entries;
    for (int attempt = 0; attempt < 20; ++attempt) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) {
            Sleep(50);
            continue;
        }
        PROCESSENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
            entries.push_back(entry);
        CloseHandle(snapshot);
        break;
    }
    return entries;
}

// An elevated setup has the desktop's shell start the game, the follow-up
// program and the Explorer window: they are children of the desktop's
// process (Wine's desktop window belongs to it), started after the setup,
// and not in its job.
static void endProgramsTheShellStartedFor(const SetupProcess& setup) {
    DWORD desktop = 0;
    GetWindowThreadProcessId(GetDesktopWindow(), &desktop);
    uint64_t setupStarted = setup.process != NULL ? creationTime(setup.process) : 0;
    if (desktop == 0 || setupStarted == 0) return;
    for (const PROCESSENTRY32& entry : processEntries()) {
        if (entry.th32ParentProcessID != desktop || entry.th32ProcessID == desktop) continue;
        HANDLE child =
            OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (child == NULL) continue;
        if (creationTime(child) >= setupStarted && TerminateProcess(child, 1))
            WaitForSingleObject(child, kEventTimeoutMs);
        CloseHandle(child);
    }
}

SetupProcess::~SetupProcess() {
    terminateSetup(*this);
    endProgramsTheShellStartedFor(*this);
    endDebugSession(*this);
    if (thread != NULL) CloseHandle(thread);
    if (process != NULL) CloseHandle(process);
    if (job != NULL) CloseHandle(job);
}

bool startSetup(SetupProcess& setup, const std::string& arguments) {
    SetupStart start;
    start.arguments = arguments;
    return startSetup(setup, start);
}

bool startSetup(SetupProcess& setup, const SetupStart& start) {
    std::string exe = start.program.empty() ? setupExePath() : start.program;
    if (!start.copyTo.empty()) {
        size_t slash = start.copyTo.find_last_of('\\');
        if (slash != std::string::npos) makeFolders(start.copyTo.substr(0, slash));
        if (!CopyFileA(exe.c_str(), start.copyTo.c_str(), FALSE)) {
            reportDriverFailure("cannot copy " + exe + " to " + start.copyTo);
            return false;
        }
        exe = start.copyTo;
    }
    setup.exePath = exe;
    std::string commandLine = "\"" + exe + "\"";
    if (!start.arguments.empty()) commandLine += " " + start.arguments;

    // The job holds the setup and what it starts, so that nothing outlives
    // the test that started it.
    setup.job = CreateJobObjectA(NULL, NULL);
    if (setup.job != NULL) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(setup.job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    const char* folder = start.workingFolder.empty() ? NULL : start.workingFolder.c_str();
    bool created = start.debugged ? startDebugged(setup, start, exe, line, folder, &info)
                                  : CreateProcessA(exe.c_str(), line.data(), NULL, NULL, FALSE, CREATE_SUSPENDED, NULL,
                                                   folder, &startup, &info);
    if (!created) {
        reportDriverFailure("cannot start " + commandLine + " (error " + std::to_string(GetLastError()) + ")");
        return false;
    }
    if (setup.job != NULL) AssignProcessToJobObject(setup.job, info.hProcess);
    setup.process = info.hProcess;
    setup.thread = info.hThread;
    setup.id = info.dwProcessId;
    setup.threadId = info.dwThreadId;
    if (!start.suspended) resumeSetup(setup);
    return true;
}

void resumeSetup(SetupProcess& setup) {
    if (setup.thread != NULL) ResumeThread(setup.thread);
}

bool isRunning(const SetupProcess& setup) {
    return setup.process != NULL && WaitForSingleObject(setup.process, 0) == WAIT_TIMEOUT;
}

void terminateSetup(SetupProcess& setup) {
    // A setup its debugger holds at a pause ends only once let go.
    resumeFromPause(setup);
    if (setup.job != NULL) TerminateJobObject(setup.job, 1);
    if (isRunning(setup)) {
        TerminateProcess(setup.process, 1);
        WaitForSingleObject(setup.process, kEventTimeoutMs);
    }
}

int waitForExit(SetupProcess& setup, DWORD timeoutMs) {
    if (setup.process == NULL) {
        reportDriverFailure("waitForExit: the setup was never started");
        return kExitTimedOut;
    }
    if (WaitForSingleObject(setup.process, timeoutMs) != WAIT_OBJECT_0) {
        terminateSetup(setup);
        reportDriverFailure("the setup did not end within " + std::to_string(timeoutMs) + " ms and was ended");
        return kExitTimedOut;
    }
    DWORD code = 0;
    GetExitCodeProcess(setup.process, &code);
    return (int)code;
}

// The command line as the process holds it in its parameter block.
static bool readCommandLine(HANDLE process, std::string& commandLine) {
    typedef NTSTATUS(WINAPI * QueryProcess)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    QueryProcess query =
        (QueryProcess)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess");
    PROCESS_BASIC_INFORMATION basic = {};
    if (query == NULL || query(process, ProcessBasicInformation, &basic, sizeof basic, NULL) != 0) return false;
    PEB peb;
    RTL_USER_PROCESS_PARAMETERS parameters;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, &got) ||
        !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters, &got))
        return false;
    std::vector<wchar_t> wide(parameters.CommandLine.Length / sizeof(wchar_t) + 1, L'\0');
    if (!ReadProcessMemory(process, parameters.CommandLine.Buffer, wide.data(), parameters.CommandLine.Length, &got))
        return false;
    int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, NULL, 0, NULL, NULL);
    std::vector<char> narrow(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, narrow.data(), size, NULL, NULL);
    commandLine = narrow.data();
    return true;
}

// The processes of the setup's job (the setup and everything it started,
// and what those started in turn) by their ids. Read from the job, not from
// a snapshot of the system: on a loaded machine Wine's
// CreateToolhelp32Snapshot now and then fails, and a test that polls it for
// minutes meets that sooner or later.
static std::vector<DWORD> jobProcessIds(const SetupProcess& setup) {
    std::vector<DWORD> ids;
    if (setup.job == NULL) return ids;
    for (DWORD room = 64; room <= 4096; room *= 4) {
        // The list's two counts, then room ids.
        std::vector<ULONG_PTR> buffer(2 + room);
        JOBOBJECT_BASIC_PROCESS_ID_LIST* list = (JOBOBJECT_BASIC_PROCESS_ID_LIST*)buffer.data();
        DWORD size = (DWORD)(buffer.size() * sizeof(ULONG_PTR));
        if (QueryInformationJobObject(setup.job, JobObjectBasicProcessIdList, list, size, NULL)) {
            for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) ids.push_back((DWORD)list->ProcessIdList[i]);
            return ids;
        }
        if (GetLastError() != ERROR_MORE_DATA) return ids;
    }
    return ids;
}

// Calls found for each running process that the setup started itself, with
// its command line and a handle opened with access (reading the command
// line needs PROCESS_QUERY_INFORMATION and PROCESS_VM_READ), until found
// returns true; the handle is found's to keep then, else closed.
template <typename Found> static void forEachChild(const SetupProcess& setup, DWORD access, Found found) {
    typedef NTSTATUS(WINAPI * QueryProcess)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    QueryProcess query =
        (QueryProcess)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess");
    if (query == NULL) return;
    for (DWORD id : jobProcessIds(setup)) {
        if (id == setup.id) continue;
        HANDLE child = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | access, FALSE, id);
        if (child == NULL) continue;
        // Only the setup's own children: their parent is the setup.
        PROCESS_BASIC_INFORMATION basic = {};
        std::string line;
        bool kept = query(child, ProcessBasicInformation, &basic, sizeof basic, NULL) == 0 &&
                    (DWORD)basic.InheritedFromUniqueProcessId == setup.id && readCommandLine(child, line) &&
                    found(child, line);
        if (kept) return;
        CloseHandle(child);
    }
}

std::vector<std::string> childCommandLines(const SetupProcess& setup) {
    std::vector<std::string> lines;
    forEachChild(setup, 0, [&](HANDLE, const std::string& line) {
        lines.push_back(line);
        return false;
    });
    return lines;
}

HANDLE openChildProcess(const SetupProcess& setup, const std::string& commandLine) {
    HANDLE process = NULL;
    forEachChild(setup, SYNCHRONIZE, [&](HANDLE child, const std::string& line) {
        if (line != commandLine) return false;
        process = child;
        return true;
    });
    return process;
}

// The command lines of every other process of the prefix: programs that the
// desktop's shell started for the setup are not its children.
std::vector<std::string> prefixCommandLines() {
    std::vector<std::string> lines;
    for (const PROCESSENTRY32& entry : processEntries()) {
        if (entry.th32ProcessID == GetCurrentProcessId()) continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
        if (process == NULL) continue;
        std::string line;
        if (readCommandLine(process, line)) lines.push_back(line);
        CloseHandle(process);
    }
    return lines;
}

} // namespace e2e
