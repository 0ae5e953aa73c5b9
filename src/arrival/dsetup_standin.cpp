// Stands in for the DirectX setup library dsetup.dll while the disc
// checker tries a disc: it installs nothing, records each call of
// DirectXSetupA with the program that called it, the root path and the
// flags, into dsetup.dll.log in the system folder (the same place wherever
// the setup found the library: beside itself or in the system folder), and
// returns success (0). It goes into the checker's throwaway prefix and the
// drive's view of a disc only, never onto a disc: Wine has no DirectX
// setup library of its own, and the disc's runtime is not for the test bed.
#include <windows.h>

#include <stdio.h>

extern "C" __declspec(dllexport) int WINAPI DirectXSetupA(HWND, LPSTR rootPath, DWORD flags) {
    char log[MAX_PATH + 16];
    char caller[MAX_PATH] = "";
    UINT length = GetSystemDirectoryA(log, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    lstrcatA(log, "\\dsetup.dll.log");
    GetModuleFileNameA(NULL, caller, MAX_PATH);
    char line[3 * MAX_PATH];
    int size = snprintf(line, sizeof line, "caller=%s\r\nroot=%s\r\nflags=%lX\r\n", caller,
                        rootPath != NULL ? rootPath : "(none)", (unsigned long)flags);
    if (size < 0 || size >= (int)sizeof line) size = lstrlenA(line);
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD written;
    WriteFile(file, line, (DWORD)size, &written, NULL);
    CloseHandle(file);
    return 0;
}
