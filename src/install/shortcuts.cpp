#include "install/install.h"
#include "install/shell_link_bytes.h"

#include "common/common.h"
#include "common/texts.h"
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
    startForPlayer(commandLine, NULL);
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
        uint8_t* bytes = SUCCEEDED(result) ? (uint8_t*)GlobalLock(memory) : NULL;
        if (bytes != NULL) {
            // Wine's link saves its LinkInfo whatever the flags say.
            DWORD size = (DWORD)removeLinkInfo(bytes, status.cbSize.LowPart);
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

// The link's texts in UTF-16, from the setup's code page 932. A link keeps
// its target a second time as the system's ANSI text (its LinkInfo), which
// the shell of a system of another code page reads in its own: the names'
// 932 bytes there mean other characters, and the game is not found. Without
// that block the shell takes the target from the link's item list, whose
// names are Unicode.
static bool wideFrom932(const char* text, WCHAR (&wide)[kPathSize]) {
    return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, -1, wide, kPathSize) != 0;
}

static HRESULT leaveOutAnsiTarget(IShellLinkW* link) {
    IShellLinkDataList* data = NULL;
    HRESULT result = link->QueryInterface(IID_IShellLinkDataList, (void**)&data);
    if (FAILED(result)) return result;
    DWORD flags = 0;
    result = data->GetFlags(&flags);
    if (SUCCEEDED(result)) result = data->SetFlags(flags | SLDF_FORCE_NO_LINKINFO);
    data->Release();
    return result;
}

HRESULT createLinkShortcut(const char* linkPath, const char* description, const char* targetPath,
                           const char* iconPath) {
    WCHAR wideTarget[kPathSize];
    WCHAR wideDescription[kPathSize];
    WCHAR wideIcon[kPathSize];
    if (!wideFrom932(targetPath, wideTarget) || !wideFrom932(description, wideDescription) ||
        (iconPath != NULL && !wideFrom932(iconPath, wideIcon)))
        return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
    bool initialized = SUCCEEDED(CoInitialize(NULL));
    IShellLinkW* link = NULL;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkW, (void**)&link);
    if (SUCCEEDED(result)) {
        link->SetPath(wideTarget);
        link->SetDescription(wideDescription);
        if (iconPath != NULL) link->SetIconLocation(wideIcon, 0);
        result = leaveOutAnsiTarget(link);
        if (SUCCEEDED(result)) result = saveLinkInPlace(link, linkPath);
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

static bool nameTaken(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool isWebAddress(const char* target) {
    static const char kWebScheme[] = "http://";
    return strncmp(target, kWebScheme, sizeof kWebScheme - 1) == 0;
}

bool isWebShortcut(const ShortcutSpec& shortcut) {
    return isWebAddress(shortcut.target);
}

// A shortcut is noted as this run's only where no file stood at its name:
// one it replaced (an earlier installation's, the user's) is not taken
// away again by a rollback.
static bool savedAndNoted(HRESULT saved, bool taken, const char* linkPath) {
    if (FAILED(saved)) return false;
    if (!taken) recordMadeItem(linkPath);
    return true;
}

bool composeShortcutPath(const char* startMenuFolder, const ShortcutSpec& shortcut, char (&linkPath)[kPathSize]) {
    if (!copyText(linkPath, startMenuFolder) || !joinPath(linkPath, shortcut.name)) return false;
    return appendText(linkPath, isWebShortcut(shortcut) ? ".url" : ".lnk");
}

// Writes one shortcut of the configuration. False when it could not be
// written: a path that would not fit its buffer, or a failed save (a held
// old shortcut, a folder part of the name that does not exist). An old
// shortcut left at the name would lead where it led before.
static bool createShortcut(const ShortcutSpec& shortcut) {
    char linkPath[kPathSize];
    if (!composeShortcutPath(g_state.startMenuFolder, shortcut, linkPath)) return false;
    if (isWebShortcut(shortcut)) {
        bool taken = nameTaken(linkPath);
        return savedAndNoted(createUrlShortcut(linkPath, shortcut.target), taken, linkPath);
    }
    char installDir[kPathSize];
    char targetPath[kPathSize];
    char iconPath[kPathSize];
    if (!composeInstallDir(installDir, g_state.installRoot, g_state.config) || !copyText(targetPath, installDir) ||
        !joinPath(targetPath, shortcut.target))
        return false;
    bool hasIcon = shortcut.icon[0] != '\0';
    if (hasIcon && (!copyText(iconPath, installDir) || !joinPath(iconPath, shortcut.icon))) return false;
    bool taken = nameTaken(linkPath);
    return savedAndNoted(createLinkShortcut(linkPath, shortcut.name, targetPath, hasIcon ? iconPath : NULL), taken,
                         linkPath);
}

bool composeStartMenuFolder(char (&folder)[kPathSize]) {
    return copyText(folder, g_state.programsFolder) && joinPath(folder, g_state.config.GameDir);
}

bool createStartMenuShortcuts(HWND) {
    setInfoText(kRegisteringShortcutsText);
    if (!readProgramsFolder()) return false;
    const SetupConfig& config = g_state.config;
    // A Start-menu folder whose path would not fit takes no shortcut: the
    // installation goes on only when it has none to write.
    char folder[kPathSize];
    if (!composeStartMenuFolder(folder)) return config.Shortcuts <= 0;
    memcpy(g_state.startMenuFolder, folder, sizeof folder);
    // Noted when this run made it, so that a rollback takes it away again
    // once its shortcuts are gone; an existing one is the user's.
    if (CreateDirectoryA(g_state.startMenuFolder, NULL)) recordMadeItem(g_state.startMenuFolder);
    openFolderWindow(g_state.startMenuFolder);
    // The first shortcut that cannot be written fails the step; the
    // rollback takes away the ones written before it.
    for (int j = 0; j < config.Shortcuts && j < kMaxShortcuts; ++j)
        if (!createShortcut(config.shortcutSpecs[j])) return false;
    return true;
}
