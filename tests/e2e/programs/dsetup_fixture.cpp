// Stands in for the DirectX setup library dsetup.dll. It records in
// "<its own path>.log", one line each, that it was loaded, every call of
// DirectXSetupA with the owner window, root path and flags it was given,
// and how it was let go: "free" for FreeLibrary, "exit" when the process
// ended with the library still loaded. DirectXSetupA returns the number in
// "<its own path>.result" (0 when that file is missing). When
// "<its own path>.companion" names a library, the call first loads it by
// that name, as the real library loads its companions, and records
// "companion loaded" or "companion missing".
//
// Built twice: exported by its plain name, as GetProcAddress asks for it,
// and with the stdcall decoration left on (DirectXSetupA@12), a library in
// which "DirectXSetupA" cannot be found.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

static HMODULE self;

static bool pathBeside(char (&path)[MAX_PATH + 16], const char* suffix) {
    DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    lstrcatA(path, suffix);
    return true;
}

static void record(const char* line) {
    char path[MAX_PATH + 16];
    if (!pathBeside(path, ".log")) return;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written;
    WriteFile(file, line, lstrlenA(line), &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
    CloseHandle(file);
}

// The text of the file beside this library with the given suffix; text is
// left as it was when there is none.
static void readBeside(const char* suffix, char* text, size_t size) {
    char path[MAX_PATH + 16];
    if (!pathBeside(path, suffix)) return;
    FILE* file = fopen(path, "rb");
    if (file == NULL) return;
    size_t read = fread(text, 1, size - 1, file);
    text[read] = '\0';
    fclose(file);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
        record("load");
    } else if (reason == DLL_PROCESS_DETACH) {
        record(reserved == NULL ? "free" : "exit");
    }
    return TRUE;
}

extern "C" __declspec(dllexport) int WINAPI DirectXSetupA(HWND owner, LPSTR rootPath, DWORD flags) {
    char line[MAX_PATH + 64];
    snprintf(line, sizeof line, "call owner=%lX root=%s flags=%lX", (unsigned long)(ULONG_PTR)owner, rootPath,
             (unsigned long)flags);
    record(line);
    char companion[MAX_PATH] = "";
    readBeside(".companion", companion, sizeof companion);
    if (companion[0] != '\0') {
        HMODULE library = LoadLibraryA(companion);
        record(library != NULL ? "companion loaded" : "companion missing");
        if (library != NULL) FreeLibrary(library);
    }
    char number[32] = "0";
    readBeside(".result", number, sizeof number);
    return atoi(number);
}
