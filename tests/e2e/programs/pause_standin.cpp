// Stands in for ping.exe, with which the self-removal script pauses between
// its looks. For each call it appends a line to "<its own path>.pauses":
// "lock" when the script's lock DELSUP.LCK stood in the Windows folder at
// that moment (the script was still waiting for the setup's end), "free"
// when not (it was trying to delete the executable), then a blank and its
// command line. It pauses a tenth of a second, so that a test of every try
// need not wait for two minutes of real pauses.
#include <windows.h>

int main() {
    char record[MAX_PATH + 16] = {};
    DWORD length = GetModuleFileNameA(NULL, record, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 2;
    lstrcatA(record, ".pauses");
    char lock[MAX_PATH + 16] = {};
    length = GetWindowsDirectoryA(lock, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 2;
    lstrcatA(lock, "\\DELSUP.LCK");
    const char* state = GetFileAttributesA(lock) != INVALID_FILE_ATTRIBUTES ? "lock " : "free ";
    HANDLE file =
        CreateFileA(record, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written;
    const char* commandLine = GetCommandLineA();
    WriteFile(file, state, lstrlenA(state), &written, NULL);
    WriteFile(file, commandLine, lstrlenA(commandLine), &written, NULL);
    WriteFile(file, "\r\n", 2, &written, NULL);
    CloseHandle(file);
    Sleep(100);
    return 0;
}
