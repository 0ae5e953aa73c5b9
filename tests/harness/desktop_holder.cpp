// Holds the desktop of a test's Wine session for as long as the test runs.
//
// Wine's desktop process closes the desktop once the last program using it
// has ended. Under load, the gap between the end of the session's own
// start-up programs and the test program's first window is long enough for
// that: a second desktop process then starts while the first one ends, and
// programs started afterwards take a window number of the first one's for
// the desktop's. Each of them, on closing a window that now has that number,
// has the display refuse a request and dies of the X error. Started before
// the test program, this program takes the desktop first and keeps it until
// the run's wineserver is ended.
//
// It tells that it is ready once the desktop's shell also answers, as it
// always does on a player's running desktop: the desktop process makes its
// window first and offers its shell windows a moment later, and on a loaded
// machine a test that started the game through the desktop's shell within
// that moment was told the class is not registered.
#include <windows.h>

#include <exdisp.h>
#include <shlguid.h>
#include <stdio.h>

static void waitForDesktopShell() {
    const DWORD kShellBoundMs = 30000;
    if (FAILED(CoInitialize(NULL))) return;
    DWORD start = GetTickCount();
    for (;;) {
        IShellWindows* windows = NULL;
        HRESULT result = CoCreateInstance(CLSID_ShellWindows, NULL, CLSCTX_ALL, IID_IShellWindows, (void**)&windows);
        if (SUCCEEDED(result)) {
            windows->Release();
            break;
        }
        // A test of a machine without the desktop's shell finds out itself.
        if (result != REGDB_E_CLASSNOTREG || GetTickCount() - start > kShellBoundMs) break;
        Sleep(20);
    }
    CoUninitialize();
}

int main() {
    // Starts the desktop process, if there is none yet, and waits for it.
    if (GetDesktopWindow() == NULL) return 1;
    waitForDesktopShell();
    printf("ready\n");
    fflush(stdout);
    for (;;) Sleep(INFINITE);
}
