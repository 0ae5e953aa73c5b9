// What the end-to-end tests need to see the programs a setup starts: the
// marker program that stands in for the game and the follow-up program,
// the DirectX setup library's stand-in, and the end of everything a setup
// started.
#pragma once

#include "driver/driver.h"

#include <tlhelp32.h>

#include <string>
#include <vector>

namespace e2e {

inline std::string markerProgram() {
    return windowsPathOf(MARKER_PROGRAM_PATH);
}

// Copies the marker program to path, creating the folders above it.
inline bool installMarker(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    return makeFolders(path.substr(0, slash)) && CopyFileA(markerProgram().c_str(), path.c_str(), FALSE);
}

// The lines of a file, each ended by CR LF.
inline std::vector<std::string> fileLines(const std::string& path) {
    std::string bytes;
    std::vector<std::string> lines;
    if (!readFileBytes(path, bytes)) return lines;
    size_t start = 0, end;
    while ((end = bytes.find("\r\n", start)) != std::string::npos) {
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// What the marker at program wrote when it ran; ran is false until then.
inline std::vector<std::string> markerLines(const std::string& program) {
    return fileLines(program + ".ran");
}
const char kShownNormally[] = "flags=1 show=5"; // STARTF_USESHOWWINDOW with SW_SHOW

struct MarkerRun {
    bool ran = false; // all its lines are there
    std::string commandLine;
    std::string folder; // its working folder
    std::string show;   // "flags=%lX show=%u" of its STARTUPINFO
    DWORD parent = 0;   // the process that started it
};

inline MarkerRun markerRun(const std::string& program) {
    std::vector<std::string> lines = markerLines(program);
    MarkerRun run;
    const char kParent[] = "parent=";
    if (lines.size() != 4 || lines[3].compare(0, sizeof kParent - 1, kParent) != 0) return run;
    run.ran = true;
    run.commandLine = lines[0];
    run.folder = lines[1];
    run.show = lines[2];
    run.parent = (DWORD)std::stoul(lines[3].substr(sizeof kParent - 1));
    return run;
}

// An elevated setup has the desktop's shell start the programs it starts
// for the player, with the player's rights; where the shell does not
// answer it starts them itself. Wine gives every program a full
// administrator token, so the route depends only on the desktop shell;
// which rights the program got cannot be seen here (unit_tests.StartForPlayer
// forces each route). The shell makes the command line itself: the
// program file's full path quoted, then the arguments after a blank.
inline bool startedBySetup(const MarkerRun& run, const SetupProcess& setup) {
    return run.parent == setup.id;
}
inline std::string shellCommandLine(const std::string& programFile, const std::string& arguments) {
    return "\"" + programFile + "\"" + (arguments.empty() ? "" : " " + arguments);
}

// Whether a process of this program (the last part of its path, without
// case) runs anywhere in the prefix.
inline bool programRuns(const std::string& name) {
    bool found = false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return true;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        found = found || lstrcmpiA(entry.szExeFile, name.c_str()) == 0;
    CloseHandle(snapshot);
    return found;
}

// The processes of the setup's job that are still running.
inline DWORD runningInJob(const SetupProcess& setup) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
    if (!QueryInformationJobObject(setup.job, JobObjectBasicAccountingInformation, &info, sizeof info, NULL))
        return (DWORD)-1;
    return info.ActiveProcesses;
}

// The self-removal script runs at idle priority, so on a busy machine it
// gets the processor last: its effects are given longer than a window's.
enum : DWORD { kScriptTimeoutMs = 3 * kEventTimeoutMs };

// Waits until the setup and everything it started itself have ended (what
// the desktop's shell started for it is not in its job).
inline bool waitForJobToEnd(const SetupProcess& setup, DWORD timeoutMs = kEventTimeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (runningInJob(setup) == 0) return true;
        Sleep(50);
    }
    return runningInJob(setup) == 0;
}

// The processes of the setup's job that run a program of this name (the
// last part of its path, compared without case).
inline std::vector<HANDLE> jobProcessesNamed(const SetupProcess& setup, const std::string& name) {
    std::vector<HANDLE> found;
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[63];
    } ids = {};
    ids.list.NumberOfAssignedProcesses = 64;
    if (!QueryInformationJobObject(setup.job, JobObjectBasicProcessIdList, &ids, sizeof ids, NULL)) return found;
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, (DWORD)ids.list.ProcessIdList[i]);
        if (process == NULL) continue;
        char image[MAX_PATH] = {};
        DWORD size = sizeof image;
        std::string path = QueryFullProcessImageNameA(process, 0, image, &size) ? image : "";
        size_t slash = path.find_last_of('\\');
        if (lstrcmpiA(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(), name.c_str()) == 0)
            found.push_back(process);
        else
            CloseHandle(process);
    }
    return found;
}

// Keeps a file from being deleted while it is held, as a running program
// or a read-only medium would; the setup can still be started from it.
struct HeldFile {
    HANDLE handle;
    explicit HeldFile(const std::string& path)
        : handle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL)) {}
    void release() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
    ~HeldFile() { release(); }
};

} // namespace e2e
