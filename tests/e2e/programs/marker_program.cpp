// Stands in for a program that the setup starts (the installed game, a
// follow-up program): it records that it ran, with its command line and
// working folder, in "<its own path>.ran" and ends at once. The record is
// written under another name and renamed when complete, so that a test
// that sees "<its own path>.ran" can read all of it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char self[MAX_PATH + 8] = {};
    DWORD length = GetModuleFileNameA(NULL, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 2;
    lstrcatA(self, ".ran");
    char partial[MAX_PATH + 16];
    lstrcpyA(partial, self);
    lstrcatA(partial, ".part");
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    HANDLE file = CreateFileA(partial, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written;
    const char* commandLine = GetCommandLineA();
    WriteFile(file, commandLine, lstrlenA(commandLine), &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
    WriteFile(file, folder, lstrlenA(folder), &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
    CloseHandle(file);
    return MoveFileExA(partial, self, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
