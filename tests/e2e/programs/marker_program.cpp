// Stands in for a program that the setup starts (the installed game, a
// follow-up program): it records that it ran, with its command line, its
// working folder and the show state it was given ("flags=%lX show=%u" of
// its STARTUPINFO), in "<its own path>.ran" and ends at once.
#include <windows.h>

#include <stdio.h>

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
    CloseHandle(file);
    if (!MoveFileExA(self, done, MOVEFILE_REPLACE_EXISTING)) return 4;
    return 0;
}
