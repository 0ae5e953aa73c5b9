/*
 * Runs unix programs by way of CreateProcessA and makes symbolic links with them. A link's two
 * paths are turned into unix form and handed to /bin/ln, whose exit code is not looked at: success
 * is that the link's name reads back as the target's bytes.
 */
#include "unix_programs.h"

#include "windows_paths.h"

#include <windows.h>

#include <vector>

namespace {

bool readWhole(const std::string& path, std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[4096];
    DWORD got = 0;
    bool read = true;
    while ((read = ReadFile(file, buffer, sizeof buffer, &got, NULL) != FALSE) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return read;
}

} // namespace

bool startUnixProgram(const std::string& commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes a non-const command line, so it gets a writable copy with its own NUL.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool plantSymbolicLink(const std::string& name, const std::string& target) {
    std::string expected;
    std::string unixTarget = unixPathOf(target), unixName = unixPathOf(name);
    // The target must be a readable file, since its bytes are what the wait below compares with; a
    // folder is refused.
    if (!readWhole(target, expected) || unixTarget.empty() || unixName.empty()) return false;
    if (!startUnixProgram("/bin/ln -s \"" + unixTarget + "\" \"" + unixName + "\"")) return false;
    for (int i = 0; i < 6000; ++i) {
        std::string bytes;
        if (readWhole(name, bytes) && bytes == expected) return true;
        Sleep(10);
    }
    return false;
}
