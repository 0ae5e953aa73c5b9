// What the end-to-end tests need to see the programs a setup starts: the
// marker program that stands in for the game and the follow-up program,
// the DirectX setup library's stand-in, and the end of everything a setup
// started.
#pragma once

#include "driver/driver.h"

#include <string>
#include <vector>

namespace e2e {

inline std::string markerProgram() { return windowsPathOf(MARKER_PROGRAM_PATH); }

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

// What the marker at program wrote when it ran: its command line, its
// working folder, and its show state ("flags=1 show=5" is
// STARTF_USESHOWWINDOW with SW_SHOW). Empty when it has not run.
inline std::vector<std::string> markerLines(const std::string& program) { return fileLines(program + ".ran"); }
const char kShownNormally[] = "flags=1 show=5";

// The processes of the setup's job that are still running.
inline DWORD runningInJob(const SetupProcess& setup) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
    if (!QueryInformationJobObject(setup.job, JobObjectBasicAccountingInformation, &info, sizeof info, NULL))
        return (DWORD)-1;
    return info.ActiveProcesses;
}

// Waits until the setup and everything it started have ended.
inline bool waitForJobToEnd(const SetupProcess& setup, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (runningInJob(setup) == 0) return true;
        Sleep(50);
    }
    return runningInJob(setup) == 0;
}

}  // namespace e2e
