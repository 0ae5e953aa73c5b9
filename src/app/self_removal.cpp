#include "app/app.h"

#include "common/common.h"
#include "config/config.h"

enum : int {
    kEscapedPathSize = 2 * kPathSize,
    // Eight escaped paths and the lines around them.
    kScriptSize = 8192,
    // Tries before the script gives up on an executable that can never be
    // deleted (a read-only medium, missing rights), counted from the end of
    // the setup. With the pause of about a second between them that is two
    // minutes: time enough for the system to release the image of a setup
    // that has ended, and no process left spinning.
    kDeleteTries = 120,
};

// The command interpreter expands %...% in a script line, also inside
// double quotes, and reads %% as one %. Unescaped, a folder such as
// "100% off" would make the script delete some other path, or none.
static bool escapeForScript(const char* path, char (&escaped)[kEscapedPathSize]) {
    size_t used = 0;
    for (const char* p = path; *p != '\0';) {
        const char* next = CharNextA(p);
        bool percent = *p == '%';
        if (used + (size_t)(next - p) + (percent ? 1 : 0) >= sizeof escaped) return false;
        if (percent) escaped[used++] = '%';
        while (p < next) escaped[used++] = *p++;
    }
    escaped[used] = '\0';
    return true;
}

// The script first waits for the end of the setup, however long its restart
// question stays open: it cannot delete DELSUP.LCK while the setup holds it.
// Then it retries the deletion of the executable, which the system may
// still hold for a moment, pausing about a second between tries (ping waits
// a second between its two echoes; batch has no sleep of its own), and
// deletes DELSUP.PIF and itself, also when it gave up.
static bool composeScript(char (&script)[kScriptSize], const char* executable, const char* lockPath,
                          const char* pifPath, const char* batPath) {
    char systemFolder[kPathSize];
    UINT length = GetSystemDirectoryA(systemFolder, sizeof systemFolder);
    if (length == 0 || length >= sizeof systemFolder) return false;
    // Named by its full path: the script runs with administrator rights in
    // the root of the current drive, where a planted ping.exe would be found
    // first.
    if (!joinPath(systemFolder, "ping.exe")) return false;
    char exe[kEscapedPathSize], lock[kEscapedPathSize], ping[kEscapedPathSize], pif[kEscapedPathSize],
        bat[kEscapedPathSize];
    if (!escapeForScript(executable, exe) || !escapeForScript(lockPath, lock) ||
        !escapeForScript(systemFolder, ping) || !escapeForScript(pifPath, pif) || !escapeForScript(batPath, bat))
        return false;
    return formatText(script,
                      ":Wait\r\n"
                      "del \"%s\"\r\n"
                      "if not exist \"%s\" goto Ended\r\n"
                      "\"%s\" -n 2 127.0.0.1 > nul\r\n"
                      "goto Wait\r\n"
                      ":Ended\r\n"
                      "set DELSUPTRIES=0\r\n"
                      ":Loop\r\n"
                      "del \"%s\"\r\n"
                      "if not exist \"%s\" goto Done\r\n"
                      "set /a DELSUPTRIES=DELSUPTRIES+1\r\n"
                      "if %%DELSUPTRIES%%==%d goto Done\r\n"
                      "\"%s\" -n 2 127.0.0.1 > nul\r\n"
                      "goto Loop\r\n"
                      ":Done\r\n"
                      "del \"%s\"\r\n"
                      "del \"%s\"\r\n",
                      lock, lock, ping, exe, exe, kDeleteTries, ping, pif, bat);
}

// The sign of a setup that has not ended: a file it holds open, sharing
// nothing, for the rest of its run. The handle is never closed; the system
// closes it when the process ends, also when it is ended from outside. It
// is made under a fresh name and renamed over whatever stands at its own,
// so that a link planted there is never opened.
static HANDLE holdUntilTheEnd(const char* lockPath) {
    return createFileInPlaceOf(lockPath, FILE_ATTRIBUTE_NORMAL);
}

// A script that will not run leaves no sign behind it.
static void releaseLock(HANDLE lock) {
    discardOpenFile(lock);
}

void writeSelfRemovalScript(HINSTANCE module) {
    char batPath[kPathSize];
    UINT length = GetWindowsDirectoryA(batPath, sizeof batPath);
    if (length == 0 || length >= sizeof batPath) return;
    char pifPath[kPathSize];
    copyText(pifPath, batPath);
    char lockPath[kPathSize];
    copyText(lockPath, batPath);
    if (!joinPath(batPath, "DELSUP.BAT") || !joinPath(pifPath, "DELSUP.PIF")) return;
    if (!joinPath(lockPath, "DELSUP.LCK")) return;
    char executable[kPathSize];
    length = GetModuleFileNameA(module, executable, sizeof executable);
    if (length == 0 || length >= sizeof executable) return;
    // Composed before the file is created, so that a text that cannot be
    // made leaves no script behind.
    char script[kScriptSize];
    if (!composeScript(script, executable, lockPath, pifPath, batPath)) return;
    HANDLE lock = holdUntilTheEnd(lockPath);
    if (lock == INVALID_HANDLE_VALUE) return;

    if (!writeFileInPlaceOf(batPath, script, (uint32_t)lstrlenA(script), NULL)) {
        releaseLock(lock);
        return;
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    // Quoted: a Windows folder with a blank in its path would otherwise be
    // cut at the blank, and a program of the first part's name started.
    char commandLine[kPathSize + 2];
    if (!formatText(commandLine, "\"%s\"", batPath) ||
        !CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, CREATE_SUSPENDED | IDLE_PRIORITY_CLASS, NULL, "\\",
                        &startup, &process)) {
        releaseLock(lock);
        return;
    }
    // The script waits at the lowest priority while the setup, raised,
    // finishes first.
    SetThreadPriority(process.hThread, THREAD_PRIORITY_IDLE);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    CloseHandle(process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
}
