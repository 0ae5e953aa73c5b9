#include "app/app.h"

#include "common/common.h"
#include "config/setup_state.h"
#include "edition.h"

#include <stdint.h>

// How long a second setup waits for the first one's window to appear: the
// first may still be looking for its disc or measuring a large one.
static const DWORD kFirstWindowWaitMs = 20000;
static const DWORD kPollMs = 50;

// FNV-1a over the title's bytes. The title may hold any code page 932
// byte, a backslash among them, which an object name may not carry past
// its namespace; the hash in hex carries only digits and letters.
static uint64_t titleHash(const char* title) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char* p = (const unsigned char*)title; *p != '\0'; ++p) {
        hash ^= *p;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// One name per edition, in the session's namespace: setups of the same
// game in one session exclude each other, other games' setups do not.
static bool lockName(char (&name)[kPathSize], const char* suffix) {
    uint64_t hash = titleHash(kExpectedGameTitle);
    return formatText(name, "Local\\MarlowSetup-%08lX%08lX%s", (unsigned long)(hash >> 32),
                      (unsigned long)(hash & 0xFFFFFFFFu), suffix);
}

bool takeSetupLock() {
    char name[kPathSize];
    if (!lockName(name, "")) return true;
    // Never closed: the system releases both objects when the process
    // ends, however it ends, and a setup ended from outside leaves the
    // mutex abandoned, which the next setup then takes.
    HANDLE mutex = CreateMutexA(NULL, FALSE, name);
    // Without the object (no such namespace, no rights) the setup runs as
    // it would alone.
    if (mutex == NULL) return true;
    DWORD taken = WaitForSingleObject(mutex, 0);
    if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return false;
    }
    // The owner's process id, for a second setup to find its windows.
    if (!lockName(name, "-owner")) return true;
    HANDLE owner = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(LONG), name);
    if (owner == NULL) return true;
    LONG* ownerId = (LONG*)MapViewOfFile(owner, FILE_MAP_WRITE, 0, 0, sizeof(LONG));
    if (ownerId != NULL) InterlockedExchange(ownerId, (LONG)GetCurrentProcessId());
    return true;
}

// The first setup's process id once it has written it; 0 until then.
static DWORD readOwnerId() {
    char name[kPathSize];
    if (!lockName(name, "-owner")) return 0;
    HANDLE owner = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (owner == NULL) return 0;
    DWORD id = 0;
    const volatile LONG* ownerId = (const volatile LONG*)MapViewOfFile(owner, FILE_MAP_READ, 0, 0, sizeof(LONG));
    if (ownerId != NULL) {
        id = (DWORD)*ownerId;
        UnmapViewOfFile((LPCVOID)ownerId);
    }
    // Closed at once, so that the name goes with the first setup.
    CloseHandle(owner);
    return id;
}

struct WindowSearch {
    DWORD processId;
    HWND shown;  // the topmost visible dialog or box of the process
    HWND hidden; // else the topmost hidden one (a wizard hidden meanwhile)
};

static BOOL CALLBACK findSetupWindow(HWND window, LPARAM parameter) {
    WindowSearch* search = (WindowSearch*)parameter;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[8] = {};
    if (processId != search->processId || GetClassNameA(window, className, sizeof className) == 0 ||
        lstrcmpA(className, "#32770") != 0)
        return TRUE;
    if (IsWindowVisible(window)) {
        search->shown = window;
        return FALSE;
    }
    if (search->hidden == NULL) search->hidden = window;
    return TRUE;
}

void activateFirstSetup() {
    DWORD start = GetTickCount();
    HANDLE process = NULL;
    DWORD processId = 0;
    while (GetTickCount() - start < kFirstWindowWaitMs) {
        if (processId == 0) {
            processId = readOwnerId();
            if (processId != 0) process = OpenProcess(SYNCHRONIZE, FALSE, processId);
        }
        if (processId != 0) {
            // The windows of the first setup, every one of which is a
            // dialog: the disc prompt, a box, the wizard.
            WindowSearch search = {processId, NULL, NULL};
            EnumWindows(findSetupWindow, (LPARAM)&search);
            HWND window = search.shown != NULL ? search.shown : search.hidden;
            if (window != NULL) {
                ShowWindow(window, SW_SHOW);
                SetForegroundWindow(window);
                break;
            }
        }
        // A first setup that has ended meanwhile shows nothing more.
        if (process == NULL) {
            Sleep(kPollMs);
        } else if (WaitForSingleObject(process, kPollMs) == WAIT_OBJECT_0) {
            break;
        }
    }
    if (process != NULL) CloseHandle(process);
}

bool activateRunningInstance() {
    HWND window = FindWindowA("#32770", g_state.setupCaption);
    if (window == NULL) window = FindWindowA(g_state.config.GameClass, g_state.config.GameTitle);
    if (window == NULL) return false;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    return true;
}
