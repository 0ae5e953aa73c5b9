#include "app/app.h"

#include "common/common.h"
#include "common/seams.h"
#include "common/sizes.h"

#include <commctrl.h>

typedef BOOL(WINAPI* SetDefaultDllDirectoriesProc)(DWORD);
typedef DWORD(WINAPI* TimeGetTimeProc)();
typedef BOOL(WINAPI* InitCommonControlsExProc)(const INITCOMMONCONTROLSEX*);

void restrictLibrarySearch() {
    // The setup runs with administrator rights from wherever it was started,
    // a download folder as well as the disc; by default a library loaded by
    // name is looked for in that folder and in the current one before the
    // system folder. SetDefaultDllDirectories is missing on systems without
    // the loader update, so it is looked up.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    SetDefaultDllDirectoriesProc setDefaultDllDirectories =
        kernel != NULL ? (SetDefaultDllDirectoriesProc)(void*)GetProcAddress(kernel, "SetDefaultDllDirectories") : NULL;
    // Folders added with AddDllDirectory are searched too; none is added
    // except the setup's own folder while the DirectX setup runs.
    if (setDefaultDllDirectories != NULL)
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS);
    // An empty text takes the current folder out of the search.
    SetDllDirectoryA("");
}

HMODULE loadLibraryAt(const char* path) {
    if (g_seams.loadLibrary != NULL) return g_seams.loadLibrary(path);
    return LoadLibraryA(path);
}

HMODULE loadSystemLibrary(const char* name) {
    char path[kPathSize];
    UINT length = GetSystemDirectoryA(path, sizeof path);
    if (length == 0 || length >= sizeof path || !joinPath(path, name)) return NULL;
    return loadLibraryAt(path);
}

DWORD readSystemTimer() {
    // winmm.dll is not one of the system's known DLLs, so a static import
    // of timeGetTime would take a winmm.dll lying next to the setup.
    HMODULE winmm = loadSystemLibrary("winmm.dll");
    TimeGetTimeProc timeGetTimeProc =
        winmm != NULL ? (TimeGetTimeProc)(void*)GetProcAddress(winmm, "timeGetTime") : NULL;
    DWORD milliseconds = timeGetTimeProc != NULL ? timeGetTimeProc() : GetTickCount();
    if (winmm != NULL) FreeLibrary(winmm);
    return milliseconds;
}

bool registerProgressBarClass() {
    // comctl32.dll is not one of the known DLLs either (the system keeps
    // several versions of it side by side), so it is not imported: a copy
    // lying next to the setup would be taken instead.
    HMODULE comctl32 = loadSystemLibrary("comctl32.dll");
    InitCommonControlsExProc initCommonControlsEx =
        comctl32 != NULL ? (InitCommonControlsExProc)(void*)GetProcAddress(comctl32, "InitCommonControlsEx") : NULL;
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS};
    return initCommonControlsEx != NULL && initCommonControlsEx(&classes);
}
