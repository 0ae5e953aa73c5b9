#include "app/app.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"

// DirectXSetupA as the DirectX setup interface declares it.
typedef int(WINAPI* DirectXSetupProc)(HWND owner, LPSTR rootPath, DWORD flags);
typedef void*(WINAPI* AddDllDirectoryProc)(PCWSTR folder);
typedef BOOL(WINAPI* RemoveDllDirectoryProc)(void* cookie);

static const char kDirectXLibrary[] = "dsetup.dll";

// The library beside the executable first, then the one of the system
// folder. A dsetup.dll planted in the current folder or on the PATH would
// run with the setup's administrator rights, so neither is ever searched,
// also on a system whose loader cannot restrict the search by itself.
static HMODULE loadDirectXLibrary() {
    char path[kPathSize];
    if (executableFolder(path) && joinPath(path, kDirectXLibrary)) {
        HMODULE library = loadLibraryAt(path);
        if (library != NULL) return library;
    }
    return loadSystemLibrary(kDirectXLibrary);
}

// The DirectX setup library loads companion libraries of its own that
// lie beside it, but the search for libraries is restricted to the system
// folder from the start. The setup's own folder, where dsetup.dll is
// taken from, is opened to the search for the duration of the call only.
// Returns the cookie to close it again, or NULL.
static void* openExecutableFolderToLibrarySearch() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    AddDllDirectoryProc addDllDirectory =
        kernel != NULL ? (AddDllDirectoryProc)(void*)GetProcAddress(kernel, "AddDllDirectory") : NULL;
    char folder[kPathSize];
    if (addDllDirectory == NULL || !executableFolder(folder)) return NULL;
    WCHAR wideFolder[kPathSize];
    if (MultiByteToWideChar(CP_ACP, 0, folder, -1, wideFolder, kPathSize) == 0) return NULL;
    return addDllDirectory(wideFolder);
}

static void closeLibrarySearchFolder(void* cookie) {
    if (cookie == NULL) return;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    RemoveDllDirectoryProc removeDllDirectory =
        kernel != NULL ? (RemoveDllDirectoryProc)(void*)GetProcAddress(kernel, "RemoveDllDirectory") : NULL;
    if (removeDllDirectory != NULL) removeDllDirectory(cookie);
}

static int callDirectXSetup(HWND owner, char* rootPath, DWORD flags) {
    HMODULE library = loadDirectXLibrary();
    if (library == NULL) return DSETUPERR_UNKNOWNOS;
    DirectXSetupProc directXSetup = (DirectXSetupProc)(void*)GetProcAddress(library, "DirectXSetupA");
    if (directXSetup == NULL) {
        FreeLibrary(library);
        return DSETUPERR_UNKNOWNOS;
    }
    int result = directXSetup(owner, rootPath, flags);
    FreeLibrary(library);
    return result;
}

int runDirectXSetup(HWND owner, char* rootPath, DWORD flags) {
    void* searchFolder = openExecutableFolderToLibrarySearch();
    int result = callDirectXSetup(owner, rootPath, flags);
    closeLibrarySearchFolder(searchFolder);
    return result;
}

struct DirectXOutcome {
    int result;
    const char* message; // after its prefix
    UINT boxType;
};

// The results not listed here show no box.
static const DirectXOutcome kOutcomes[] = {
    {DSETUPERR_SUCCESS_RESTART, kDirectXRestartText, MB_OK},
    {DSETUPERR_SUCCESS, kDirectXDoneText, MB_OK},
    {-1, kDirectXWindowsUnsupportedText, MB_ICONERROR},
    {-2, kDirectXSourceMissingText, MB_ICONERROR},
    {-5, kDirectXBadVersionText, MB_ICONERROR},
    {-6, kDirectXDiskFullText, MB_ICONERROR},
    {-7, kDirectXInfMissingText, MB_ICONERROR},
    {-8, kDirectXNoWorkFolderText, MB_ICONERROR},
    {-9, kDirectXInternalErrorText, MB_ICONERROR},
    {DSETUPERR_UNKNOWNOS, kDirectXUnknownSystemText, MB_ICONERROR},
};

int runDirectXStep() {
    // Without the main disc the setup would find neither the folder nor
    // the library and report an unsupported system.
    if (!mainDiscBackFor(false)) {
        char text[kMessageSize];
        if (formatText(text, kDirectXSkippedFormat, g_state.config.GameTitle))
            MessageBoxA(NULL, text, g_state.setupCaption, MB_ICONWARNING);
        return kDirectXStepSkipped;
    }
    char rootPath[kPathSize];
    int result = DSETUPERR_UNKNOWNOS;
    if (executableFolder(rootPath) && joinPath(rootPath, "directx"))
        result = runDirectXSetup(NULL, rootPath, g_state.config.directXFlags);

    for (const DirectXOutcome& outcome : kOutcomes) {
        if (outcome.result != result) continue;
        char text[kMessageSize];
        if (formatText(text, "%s%s", result >= DSETUPERR_SUCCESS ? kDirectXSucceededPrefix : kDirectXFailedPrefix,
                       outcome.message))
            MessageBoxA(NULL, text, g_state.setupCaption, outcome.boxType);
        break;
    }
    return result;
}
