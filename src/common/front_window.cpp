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

static const UINT kFolderWindowCheckMs = 200;
static UINT_PTR folderWindowTimer = 0;

static void CALLBACK checkFolderWindow(HWND, UINT, UINT_PTR, DWORD);

void noteFolderWindowOpened() {
    g_state.folderWindowOpenedAt = GetTickCount();
    g_state.folderWindowOpened = true;
    g_state.folderWindowFound = false;
    // The setup loses the front to that window only when it had the front:
    // a window manager may have refused it the focus before (openbox does
    // under load), and a box shown before the folder window comes up then
    // stays under it; so does a box of a step after the wizard, which has
    // no window of the setup's to lose the front. So the stacking is checked
    // while the folder window comes up, on a timer of the thread's own: its
    // procedure runs in a box's message loop as in the wizard's, and after
    // the wizard has gone.
    if (folderWindowTimer == 0) folderWindowTimer = SetTimer(NULL, 0, kFolderWindowCheckMs, checkFolderWindow);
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
// window of this thread that the wizard owns. Once the wizard has gone,
// the box of a step after it, which has no owner.
struct BoxSearch {
    HWND owner;
    HWND found;
};

static BOOL CALLBACK findOwnedBox(HWND window, LPARAM context) {
    BoxSearch* search = reinterpret_cast<BoxSearch*>(context);
    if (GetWindow(window, GW_OWNER) != search->owner || !IsWindowVisible(window) || !IsWindowEnabled(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

static HWND shownWizard() {
    HWND wizard = g_state.mainWindow;
    return wizard != NULL && IsWindow(wizard) ? wizard : NULL;
}

// The box the setup waits on, or else the wizard; NULL when it shows
// neither.
static HWND setupFrontWindow() {
    HWND wizard = shownWizard();
    BoxSearch search = {wizard, wizard};
    EnumThreadWindows(GetCurrentThreadId(), findOwnedBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void bringWizardToFront() {
    HWND wizard = shownWizard();
    HWND front = setupFrontWindow();
    if (front == NULL) return;
    if (wizard != NULL) SetWindowPos(wizard, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (front != wizard) SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(front);
}

// Whether the folder window no longer counts as coming up (see
// folderWindowComingUp), without marking it found.
static bool folderWindowSettled() {
    DWORD now = GetTickCount();
    if (!g_state.folderWindowOpened) return true;
    if (g_state.folderWindowFound) return now - g_state.folderWindowFoundAt > kFolderWindowSettleMs;
    return now - g_state.folderWindowOpenedAt > kFolderWindowStartMs;
}

static void CALLBACK checkFolderWindow(HWND, UINT, UINT_PTR, DWORD) {
    if (folderWindowSettled()) {
        KillTimer(NULL, folderWindowTimer);
        folderWindowTimer = 0;
        return;
    }
    HWND front = setupFrontWindow();
    if (front == NULL) return;
    // The whole stack, from the top: the folder window is marked found
    // wherever it lies, and goes behind when it lies above the setup.
    bool aboveFront = true, covered = false;
    for (HWND window = GetTopWindow(NULL); window != NULL; window = GetWindow(window, GW_HWNDNEXT)) {
        if (window == front)
            aboveFront = false;
        else if (IsWindowVisible(window) && isFreshFolderWindow(window) && aboveFront)
            covered = true;
    }
    if (covered) bringWizardToFront();
}
