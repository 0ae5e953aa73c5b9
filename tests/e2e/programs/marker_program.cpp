// Stands in for a program that the setup starts (the installed game, a
// follow-up program): it records that it ran, with its command line, its
// working folder, the show state it was given ("flags=%lX show=%u" of
// its STARTUPINFO) and the process that started it ("parent=%lu"), in
// "<its own path>.ran" and ends at once.
#include <windows.h>
#include <tlhelp32.h>

#include <stdio.h>

static DWORD parentProcessId() {
    DWORD parent = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char self[MAX_PATH + 8] = {};
    DWORD length = GetModuleFileNameA(NULL, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 2;
    // Written under another name and renamed when complete, so that a test
    // that sees "<path>.ran" can read all of it.
    char done[MAX_PATH + 8];
    lstrcpyA(done, self);
    lstrcatA(done, ".ran");
    lstrcatA(self, ".ran.part");
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    HANDLE file = CreateFileA(self, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written;
    const char* commandLine = GetCommandLineA();
    WriteFile(file, commandLine, lstrlenA(commandLine), &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
    WriteFile(file, folder, lstrlenA(folder), &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    char show[64];
    snprintf(show, sizeof show, "flags=%lX show=%u\r\n", startup.dwFlags, (unsigned)startup.wShowWindow);
    WriteFile(file, show, lstrlenA(show), &written, NULL);
    char parent[64];
    snprintf(parent, sizeof parent, "parent=%lu\r\n", parentProcessId());
    WriteFile(file, parent, lstrlenA(parent), &written, NULL);
    CloseHandle(file);
    if (!MoveFileExA(self, done, MOVEFILE_REPLACE_EXISTING)) return 4;
    return 0;
}
