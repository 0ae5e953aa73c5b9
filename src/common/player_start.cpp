#include "common/player_start.h"

#include "common/common.h"
#include "common/seams.h"

#include <string.h>

static bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool splitCommandLine(const char* commandLine, char (&program)[kPathSize], const char** arguments) {
    const char* start = commandLine;
    const char* end;
    const char* rest;
    if (*start == '"') {
        ++start;
        end = start;
        while (*end != '\0' && *end != '"') end = CharNextA(end);
        rest = *end == '"' ? end + 1 : end;
    } else {
        end = start;
        while (*end != '\0' && !isBlank(*end)) end = CharNextA(end);
        rest = end;
    }
    size_t length = (size_t)(end - start);
    if (length == 0 || length >= sizeof program) return false;
    memcpy(program, start, length);
    program[length] = '\0';
    while (isBlank(*rest)) ++rest;
    *arguments = rest;
    return true;
}

static bool hasFolderPart(const char* name) {
    for (const char* p = name; *p != '\0'; p = CharNextA(p))
        if (*p == '\\' || *p == '/' || *p == ':') return true;
    return false;
}

// SearchPathA within folder (NULL: the name's own path); only a file counts.
static bool searchFile(const char* folder, const char* name, char (&found)[kPathSize]) {
    DWORD length = SearchPathA(folder, name, ".exe", sizeof found, found, NULL);
    if (length == 0 || length >= sizeof found) return false;
    DWORD attributes = GetFileAttributesA(found);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder of the setup's own executable, without its last backslash.
static bool ownFolder(char (&folder)[kPathSize]) {
    if (!executableFolder(folder)) return false;
    folder[strlen(folder) - 1] = '\0';
    return true;
}

// The system folder that this 32-bit program sees, by a name that means the
// same folder to a 64-bit program. On 64-bit Windows the setup's
// C:\Windows\System32 is redirected to the 32-bit system folder (SysWOW64),
// while the 64-bit desktop shell takes that name for its own, other folder;
// GetSystemWow64DirectoryA names the 32-bit one itself, and fails on 32-bit
// Windows, where there is only the one.
static bool systemFolder(char (&folder)[kPathSize]) {
    UINT length = GetSystemWow64DirectoryA(folder, sizeof folder);
    if (length > 0 && length < sizeof folder) return true;
    length = GetSystemDirectoryA(folder, sizeof folder);
    return length > 0 && length < sizeof folder;
}

bool findProgramFile(const char* program, char (&found)[kPathSize]) {
    if (hasFolderPart(program)) return searchFile(NULL, program, found);
    char folder[kPathSize];
    if (ownFolder(folder) && searchFile(folder, program, found)) return true;
    if (systemFolder(folder) && searchFile(folder, program, found)) return true;
    UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    return length > 0 && length < sizeof folder && searchFile(folder, program, found);
}

static void startDirectly(char* commandLine, const char* workingFolder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process = {};
    CreateProcessAProc create = g_seams.createProcess != NULL ? g_seams.createProcess : CreateProcessA;
    // The default error mode: the program is the player's, not part of
    // the setup's quiet look at its drives.
    if (create(NULL, commandLine, NULL, NULL, FALSE, NORMAL_PRIORITY_CLASS | CREATE_DEFAULT_ERROR_MODE, NULL,
               workingFolder, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

// The shell is handed a program that is there: it would show a box of its
// own for one that is not, where the setup reports no failed start, and
// it would look for a bare name in the working folder first.
static bool startOnDesktop(const char* commandLine, const char* workingFolder) {
    bool elevated = g_seams.runsElevated != NULL ? g_seams.runsElevated() : tokenIsElevated();
    if (!elevated) return false;
    char program[kPathSize];
    char file[kPathSize];
    char folder[kPathSize];
    const char* arguments;
    if (!splitCommandLine(commandLine, program, &arguments) || !findProgramFile(program, file)) return false;
    if (workingFolder != NULL) {
        if (!copyText(folder, workingFolder)) return false;
    } else {
        DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
        if (length == 0 || length >= sizeof folder) return false;
    }
    DesktopShellStartProc start =
        g_seams.startThroughDesktopShell != NULL ? g_seams.startThroughDesktopShell : shellExecuteOnDesktop;
    return SUCCEEDED(start(file, arguments, folder));
}

void startForPlayer(char* commandLine, const char* workingFolder) {
    if (!startOnDesktop(commandLine, workingFolder)) startDirectly(commandLine, workingFolder);
}

bool tokenIsElevated() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                    elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}
