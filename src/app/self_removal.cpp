#include "app/app.h"

#include "common/common.h"
#include "config/config.h"

enum : int {
    // The script's lines; no path is part of them.
    kScriptSize = 1024,
    // Tries before the script gives up on an executable that can never be
    // deleted (a read-only medium, missing rights), counted from the end of
    // the setup. With the pause of about a second between them that is two
    // minutes: time enough for the system to release the image of a setup
    // that has ended, and no process left spinning.
    kDeleteTries = 120,
};

// The paths the script works on, each under the name of the variable of its
// environment that hands it over.
struct ScriptPath {
    const char* variable;
    const char* path;
};

// The command interpreter that runs the script is not granted this
// process's code page: it reads a script's bytes in the system's console
// code page, where the code page 932 bytes of a Japanese name mean other
// characters and the script would look for files that do not exist. The
// environment, unlike the text, reaches it as characters: this process's
// ANSI paths are converted in the code page they were made in when they
// are set, and the interpreter expands them as they are. So the script's
// text is plain ASCII and names every path by its variable.
//
// Delayed expansion (!name!) inserts a value as it is, in double quotes
// safe from & and the like; %name% would do the same on Windows, but
// Wine's interpreter expands a % inside the inserted value again, so a
// folder such as "100% off" would lead the script to some other path. (It
// does the same with a ! inside a !name! value, which Windows leaves as it
// is: under Wine only, a path with ! stays.)
//
// The script first waits for the end of the setup, however long its restart
// question stays open: it cannot delete DELSUP.LCK while the setup holds it.
// Then it retries the deletion of the executable, which the system may
// still hold for a moment, pausing about a second between tries (ping waits
// a second between its two echoes; batch has no sleep of its own), and
// deletes DELSUP.PIF and itself, also when it gave up.
static bool composeScript(char (&script)[kScriptSize]) {
    return formatText(script,
                      "setlocal EnableDelayedExpansion\r\n"
                      ":Wait\r\n"
                      "del \"!DELSUPLCK!\"\r\n"
                      "if not exist \"!DELSUPLCK!\" goto Ended\r\n"
                      "\"!DELSUPPING!\" -n 2 127.0.0.1 > nul\r\n"
                      "goto Wait\r\n"
                      ":Ended\r\n"
                      "set DELSUPTRIES=0\r\n"
                      ":Loop\r\n"
                      "del \"!DELSUPEXE!\"\r\n"
                      "if not exist \"!DELSUPEXE!\" goto Done\r\n"
                      "set /a DELSUPTRIES=DELSUPTRIES+1\r\n"
                      "if %%DELSUPTRIES%%==%d goto Done\r\n"
                      "\"!DELSUPPING!\" -n 2 127.0.0.1 > nul\r\n"
                      "goto Loop\r\n"
                      ":Done\r\n"
                      "del \"!DELSUPPIF!\"\r\n"
                      "del \"!DELSUPBAT!\"\r\n",
                      kDeleteTries);
}

// The script takes its environment from this process's when it is created;
// the variables stay no longer than that.
static void withdrawScriptPaths(const ScriptPath* paths, size_t count) {
    for (size_t i = 0; i < count; ++i) SetEnvironmentVariableA(paths[i].variable, NULL);
}

static bool offerScriptPaths(const ScriptPath* paths, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!SetEnvironmentVariableA(paths[i].variable, paths[i].path)) {
            withdrawScriptPaths(paths, count);
            return false;
        }
    }
    return true;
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
    char pingPath[kPathSize];
    length = GetSystemDirectoryA(pingPath, sizeof pingPath);
    if (length == 0 || length >= sizeof pingPath) return;
    // Named by its full path: the script runs with administrator rights in
    // the root of the current drive, where a planted ping.exe would be found
    // first.
    if (!joinPath(pingPath, "ping.exe")) return;
    const ScriptPath paths[] = {
        {"DELSUPEXE", executable}, {"DELSUPLCK", lockPath},  {"DELSUPPIF", pifPath},
        {"DELSUPBAT", batPath},    {"DELSUPPING", pingPath},
    };
    const size_t pathCount = sizeof paths / sizeof paths[0];
    // Composed and handed over before any file is created, so that a
    // script that cannot be made leaves nothing behind.
    char script[kScriptSize];
    if (!composeScript(script) || !offerScriptPaths(paths, pathCount)) return;
    HANDLE lock = holdUntilTheEnd(lockPath);
    if (lock == INVALID_HANDLE_VALUE) {
        withdrawScriptPaths(paths, pathCount);
        return;
    }

    if (!writeFileInPlaceOf(batPath, script, (uint32_t)lstrlenA(script), NULL)) {
        withdrawScriptPaths(paths, pathCount);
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
    bool started = formatText(commandLine, "\"%s\"", batPath) &&
                   CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, CREATE_SUSPENDED | IDLE_PRIORITY_CLASS, NULL,
                                  "\\", &startup, &process);
    withdrawScriptPaths(paths, pathCount);
    if (!started) {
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
