// The setup's own window in front of the Start-menu folder's window that
// it opens itself. That window comes up whenever the Explorer is ready,
// which may be after the finish page or a box of the setup's has appeared;
// a window manager then gives it the focus and stacks it on top, and the
// player faces a folder window over a page or a box that waits for them.
#include "common/common.h"
#include "config/setup_state.h"

#include <string.h>

// The folder window counts as coming up from its start until it has been
// found in front and a while after that, as the window manager may hand it
// the focus once more meanwhile; the start may take long on a busy
// machine. A window that takes the front later was brought there by the
// player.
static const DWORD kFolderWindowStartMs = 120000;
static const DWORD kFolderWindowSettleMs = 10000;

void noteFolderWindowOpened() {
    g_state.folderWindowOpenedAt = GetTickCount();
    g_state.folderWindowOpened = true;
    g_state.folderWindowFound = false;
}

static bool folderWindowComingUp() {
    DWORD now = GetTickCount();
    if (!g_state.folderWindowOpened || now - g_state.folderWindowOpenedAt > kFolderWindowStartMs) return false;
    if (!g_state.folderWindowFound) {
        g_state.folderWindowFound = true;
        g_state.folderWindowFoundAt = now;
    }
    return now - g_state.folderWindowFoundAt <= kFolderWindowSettleMs;
}

static bool sameText(const char* a, const char* b) {
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

bool isFreshFolderWindow(HWND window) {
    if (window == NULL) return false;
    // A folder window of the desktop's shell (CabinetWClass), or of Wine's
    // Explorer (ExplorerWClass), titled with the folder's name or its path.
    char className[32] = {};
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "CabinetWClass") != 0 && strcmp(className, "ExplorerWClass") != 0) return false;
    char title[kPathSize] = {};
    GetWindowTextA(window, title, sizeof title);
    const char* folder = g_state.startMenuFolder;
    const char* name = folder;
    for (const char* p = folder; *p != '\0'; p = CharNextA(p))
        if (*p == '\\') name = p + 1;
    return (sameText(title, name) || sameText(title, folder)) && folderWindowComingUp();
}

// The box the wizard waits on, when it shows one: an enabled, visible
// window of this thread that the wizard owns.
static BOOL CALLBACK findOwnedBox(HWND window, LPARAM found) {
    if (GetWindow(window, GW_OWNER) != g_state.mainWindow || !IsWindowVisible(window) || !IsWindowEnabled(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void bringWizardToFront() {
    HWND wizard = g_state.mainWindow;
    if (wizard == NULL || !IsWindow(wizard)) return;
    HWND front = wizard;
    EnumThreadWindows(GetCurrentThreadId(), findOwnedBox, reinterpret_cast<LPARAM>(&front));
    SetWindowPos(wizard, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (front != wizard) SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(front);
}
