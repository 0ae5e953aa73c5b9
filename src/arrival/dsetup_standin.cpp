// Stands in for the DirectX setup library dsetup.dll while the disc
// checker tries a disc: it installs nothing, records each call of
// DirectXSetupA with the program that called it, the root path and the
// flags, into "<its own path>.log", and returns success (0). It goes into
// the checker's throwaway prefix only, never onto a disc: Wine has no
// DirectX setup library of its own, and the disc's runtime is not for the
// test bed.
#include <windows.h>

#include <stdio.h>

static HMODULE self;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) int WINAPI DirectXSetupA(HWND, LPSTR rootPath, DWORD flags) {
    char log[MAX_PATH + 8];
    char caller[MAX_PATH] = "";
    DWORD length = GetModuleFileNameA(self, log, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    lstrcatA(log, ".log");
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
