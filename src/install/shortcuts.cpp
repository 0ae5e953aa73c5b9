#include "install/install.h"

#include "common/common.h"
#include "common/player_start.h"
#include "config/config.h"
#include "wizard/wizard.h"

#include <intshcut.h>
#include <isguids.h>
#include <objbase.h>
#include <shlobj.h>
#include <string.h>

bool readProgramsFolder() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // The value's type is not examined, so its data need not end in a NUL:
    // the zero-filled buffer terminates anything shorter, and data that
    // fills the whole buffer without one is refused.
    char folder[kPathSize] = {};
    DWORD size = sizeof folder;
    LONG status = RegQueryValueExA(key, "Programs", NULL, NULL, (BYTE*)folder, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return false;
    if (memchr(folder, '\0', sizeof folder) == NULL) return false;
    memcpy(g_state.programsFolder, folder, sizeof folder);
    return true;
}

void openFolderWindow(const char* folder) {
    char commandLine[kPathSize];
    UINT length = GetWindowsDirectoryA(commandLine, sizeof commandLine);
    if (length == 0 || length >= sizeof commandLine) return;
    if (!joinPath(commandLine, "explorer.exe ") || !appendText(commandLine, "\"") || !appendText(commandLine, folder) ||
        !appendText(commandLine, "\""))
        return;
    startForPlayer(commandLine);
    noteFolderWindowOpened();
}

// Shortcuts go into the user's Start menu and Game Explorer's task folders,
// which every program of the user can write to: a link planted at a
// shortcut's name must be replaced, never written through. (Save through
// IPersistFile opens the name as it stands, a link included.)

// A shell link is saved into memory and written whole in place of the
// name.
static HRESULT saveLinkInPlace(IUnknown* object, const char* linkPath) {
    IPersistStream* persist = NULL;
    HRESULT result = object->QueryInterface(IID_IPersistStream, (void**)&persist);
    if (FAILED(result)) return result;
    IStream* stream = NULL;
    result = CreateStreamOnHGlobal(NULL, TRUE, &stream);
    if (SUCCEEDED(result)) {
        HGLOBAL memory = NULL;
        STATSTG status = {};
        result = persist->Save(stream, TRUE);
        if (SUCCEEDED(result)) result = stream->Stat(&status, STATFLAG_NONAME);
        if (SUCCEEDED(result)) result = GetHGlobalFromStream(stream, &memory);
        const void* bytes = SUCCEEDED(result) ? GlobalLock(memory) : NULL;
        if (bytes != NULL) {
            DWORD size = status.cbSize.LowPart;
            result = writeFileInPlaceOf(linkPath, bytes, size, NULL) ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
            GlobalUnlock(memory);
        } else if (SUCCEEDED(result)) {
            result = E_OUTOFMEMORY;
        }
        stream->Release();
    }
    persist->Release();
    return result;
}

// Saves an object that has been filled in through its IPersistFile.
static HRESULT saveThroughPersistFile(IUnknown* object, const char* linkPath) {
    IPersistFile* file = NULL;
    HRESULT result = object->QueryInterface(IID_IPersistFile, (void**)&file);
    if (FAILED(result)) return result;
    WCHAR widePath[kPathSize];
    if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, kPathSize) == 0)
        result = HRESULT_FROM_WIN32(GetLastError());
    else
        result = file->Save(widePath, TRUE);
    file->Release();
    return result;
}

// Wine's Internet shortcut can only be saved to a file by name: it is saved
// over the fresh file beside the name, which is then renamed over the name
// (saveFileInPlaceOf). What stays open is a link put in place of the fresh
// file in the moment between its making and the save.
struct PersistFileSave {
    IUnknown* object;
    HRESULT result;
};

static bool saveFreshThroughPersistFile(const char* freshPath, void* context) {
    PersistFileSave* save = (PersistFileSave*)context;
    save->result = saveThroughPersistFile(save->object, freshPath);
    return SUCCEEDED(save->result);
}

static HRESULT saveUnderFreshNameThenRename(IUnknown* object, const char* linkPath) {
    PersistFileSave save = {object, E_FAIL};
    if (saveFileInPlaceOf(linkPath, saveFreshThroughPersistFile, &save)) return S_OK;
    return FAILED(save.result) ? save.result : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

HRESULT createLinkShortcut(const char* linkPath, const char* description, const char* targetPath,
                           const char* iconPath) {
    bool initialized = SUCCEEDED(CoInitialize(NULL));
    IShellLinkA* link = NULL;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link);
    if (SUCCEEDED(result)) {
        link->SetPath(targetPath);
        link->SetDescription(description);
        if (iconPath != NULL) link->SetIconLocation(iconPath, 0);
        result = saveLinkInPlace(link, linkPath);
        link->Release();
    }
    if (initialized) CoUninitialize();
    return result;
}

HRESULT createUrlShortcut(const char* linkPath, const char* address) {
    bool initialized = SUCCEEDED(CoInitialize(NULL));
    IUniformResourceLocatorA* locator = NULL;
    HRESULT result = CoCreateInstance(CLSID_InternetShortcut, NULL, CLSCTX_INPROC_SERVER, IID_IUniformResourceLocatorA,
                                      (void**)&locator);
    if (SUCCEEDED(result)) {
        locator->SetURL(address, 0);
        result = saveUnderFreshNameThenRename(locator, linkPath);
        locator->Release();
    }
    if (initialized) CoUninitialize();
    return result;
}

static bool nameTaken(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A shortcut is noted as this run's only where no file stood at its name:
// one it replaced (an earlier installation's, the user's) is not taken
// away again by a rollback.
static void noteWhenNew(HRESULT saved, bool taken, const char* linkPath) {
    if (SUCCEEDED(saved) && !taken) recordMadeItem(linkPath);
}

// Writes one shortcut of the configuration. A path that would not fit its
// buffer leaves that shortcut out, as a failed save would.
static void createShortcut(const ShortcutSpec& shortcut) {
    char linkPath[kPathSize];
    if (!copyText(linkPath, g_state.startMenuFolder) || !joinPath(linkPath, shortcut.name)) return;
    // Only the lower-case scheme counts as a web address; HTTP:// and
    // https:// targets become links to files of the installation.
    static const char kWebScheme[] = "http://";
    if (bytesEqual(shortcut.target, kWebScheme, sizeof kWebScheme - 1)) {
        if (!appendText(linkPath, ".url")) return;
        bool taken = nameTaken(linkPath);
        noteWhenNew(createUrlShortcut(linkPath, shortcut.target), taken, linkPath);
        return;
    }
    char installDir[kPathSize];
    char targetPath[kPathSize];
    char iconPath[kPathSize];
    if (!composeInstallDir(installDir) || !copyText(targetPath, installDir) ||
        !joinPath(targetPath, shortcut.target) || !appendText(linkPath, ".lnk"))
        return;
    bool hasIcon = shortcut.icon[0] != '\0';
    if (hasIcon && (!copyText(iconPath, installDir) || !joinPath(iconPath, shortcut.icon))) return;
    bool taken = nameTaken(linkPath);
    noteWhenNew(createLinkShortcut(linkPath, shortcut.name, targetPath, hasIcon ? iconPath : NULL), taken, linkPath);
}

bool createStartMenuShortcuts(HWND) {
    setInfoText("スタートメニューにショートカットを登録中");
    if (!readProgramsFolder()) return false;
    const SetupConfig& config = g_state.config;
    // A Start-menu folder whose path would not fit is passed over like one
    // that cannot be created: the installation itself goes on.
    char folder[kPathSize];
    if (!copyText(folder, g_state.programsFolder) || !joinPath(folder, config.GameDir)) return true;
    memcpy(g_state.startMenuFolder, folder, sizeof folder);
    // Noted when this run made it, so that a rollback takes it away again
    // once its shortcuts are gone; an existing one is the user's.
    if (CreateDirectoryA(g_state.startMenuFolder, NULL)) recordMadeItem(g_state.startMenuFolder);
    openFolderWindow(g_state.startMenuFolder);
    for (int j = 0; j < config.Shortcuts && j < kMaxShortcuts; ++j) createShortcut(config.shortcutSpecs[j]);
    return true;
}
