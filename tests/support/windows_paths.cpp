/*
 * Turns paths between unix and Windows form and asks the system for its folders. The way to
 * Windows is plain text work on drive Z:, while the way back needs an export of Wine's kernel32,
 * looked up at run time.
 */
#include "windows_paths.h"

#include <windows.h>

std::string windowsPathOf(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string unixPathOf(const std::string& windowsPath) {
    typedef char*(CDECL * UnixNameProc)(LPCWSTR);
    UnixNameProc unixName =
        (UnixNameProc)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (unixName == NULL) return "";
    // The length -1 counts the ending NUL as well, so the second call fills wide exactly.
    int count = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, NULL, 0);
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, &wide[0], count);
    char* converted = unixName(wide.c_str());
    if (converted == NULL) return "";
    std::string result = converted;
    // Wine hands over a block of the process heap, freed here once its text is copied.
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
}

std::string windowsFolder() {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, sizeof folder);
    return folder;
}

std::string systemFolder() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, sizeof folder);
    return folder;
}

std::string temporaryFolder() {
    char folder[MAX_PATH] = {};
    GetTempPathA(sizeof folder, folder);
    return folder;
}
