#include "install/install.h"

#include "common/common.h"
#include "config/config.h"

#include <shlobj.h>
#include <string.h>

// The leftover's files were made by an earlier run, so their identity is
// not known here as it is for this run's (made_items.cpp). Play.lnk goes
// only when it is a plain file of one name that reads as a shell link:
// not a folder, not a name that a hard link shares with another file, not
// some other file that Wine reached through a link planted there.
static bool readsAsShellLink(HANDLE file) {
    // The header's size, then the shell link's class id.
    static const BYTE kHeader[20] = {0x4C, 0x00, 0x00, 0x00, 0x01, 0x14, 0x02, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    BYTE header[sizeof kHeader] = {};
    DWORD read = 0;
    return ReadFile(file, header, sizeof header, &read, NULL) && read == sizeof header &&
           memcmp(header, kHeader, sizeof header) == 0;
}

static void discard(const char* path, bool folder) {
    HANDLE handle = CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES | (folder ? 0 : GENERIC_READ),
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (handle == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION information;
    bool plain = GetFileInformationByHandle(handle, &information) &&
                 !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                 ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder &&
                 (folder || (information.nNumberOfLinks == 1 && readsAsShellLink(handle)));
    // A folder that is not empty refuses the deletion and stays.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (plain) SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(handle);
}

// Cuts the last component off a path: C:\a\b gives C:\a. False when
// there is no backslash left to cut at.
static bool cutLastComponent(char* path) {
    char* lastSeparator = NULL;
    for (char* p = path; *p != '\0'; p = CharNextA(p))
        if (*p == '\\') lastSeparator = p;
    if (lastSeparator == NULL) return false;
    *lastSeparator = '\0';
    return true;
}

void removeLeftoverPlayTask(const GUID& instanceId) {
    char folder[kPathSize];
    if (!composePlayTaskFolder(NULL, instanceId, folder)) return;
    char link[kPathSize];
    // With the fresh file that a run ended before its rename left beside
    // it, which would keep the folders.
    if (copyText(link, folder) && joinPath(link, "Play.lnk")) {
        discard(link, false);
        removeFreshFilesLeftBeside(link);
    }
    // The folder ends in "PlayTasks\0\": without its last backslash it
    // names the folder 0.
    folder[strlen(folder) - 1] = '\0';
    // PlayTasks\0, PlayTasks and the instance's own folder, each when it is
    // left empty; the folders above are Game Explorer's.
    for (int level = 0; level < 3; ++level) {
        discard(folder, true);
        if (!cutLastComponent(folder)) return;
    }
}

// Game Explorer's own records of the registered games, in the machine's
// registry: one key per scope (a user's SID, or the games of all users),
// below it one key per instance id, with the two paths AddGame was given.
// Wine keeps them in the machine's own view, which a 32-bit program on a
// 64-bit machine reaches only by asking for it.
static const WCHAR kGameRecordsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\GameUX";

// A path value of a game's record is path, without regard to case. A
// value too long for the buffer is no path of this installation.
static bool recordedPathIs(HKEY game, const WCHAR* value, const WCHAR* path) {
    WCHAR stored[kPathSize] = {};
    DWORD type = 0;
    DWORD size = sizeof stored - sizeof(WCHAR);
    return RegQueryValueExW(game, value, NULL, &type, (BYTE*)stored, &size) == ERROR_SUCCESS && type == REG_SZ &&
           lstrcmpiW(stored, path) == 0;
}

// The id is kept before the Play task is written, so a registration with
// its Play task was not left by a run ended before the keeping: it is an
// earlier installation's whose records went, which the lookup after a
// refused AddGame takes over.
static bool playTaskStands(const GUID& instanceId) {
    char link[kPathSize];
    return composePlayTaskFolder(NULL, instanceId, link) && joinPath(link, "Play.lnk") &&
           GetFileAttributesA(link) != INVALID_FILE_ATTRIBUTES;
}

enum : int { kMaxUnkeptRegistrations = 16 };

struct UnkeptRegistrations {
    GUID ids[kMaxUnkeptRegistrations];
    int count;
};

// Notes the registrations of one scope that are this installation's and
// not the kept one.
static void findUnkeptIn(HKEY scope, const WCHAR* installDir, const WCHAR* definitionPath, const GUID* kept,
                         UnkeptRegistrations* found) {
    WCHAR name[64];
    DWORD length = 64;
    for (DWORD i = 0; found->count < kMaxUnkeptRegistrations &&
                      RegEnumKeyExW(scope, i, name, &length, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
         ++i, length = 64) {
        GUID id;
        HKEY game;
        if (!parseGameInstanceId(name, length, &id) || (kept != NULL && IsEqualGUID(id, *kept)) ||
            RegOpenKeyExW(scope, name, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &game) != ERROR_SUCCESS)
            continue;
        if (recordedPathIs(game, L"ConfigGDFBinaryPath", definitionPath) &&
            recordedPathIs(game, L"ConfigApplicationPath", installDir) && !playTaskStands(id))
            found->ids[found->count++] = id;
        RegCloseKey(game);
    }
}

void removeUnkeptRegistrations() {
    char installDir[kPathSize], definitionPath[kPathSize];
    WCHAR wideInstallDir[kPathSize], wideDefinitionPath[kPathSize];
    if (!composeInstallDir(installDir, g_state.installRoot, g_state.config) || !copyText(definitionPath, installDir) ||
        !joinPath(definitionPath, kGameDefinitionFile) ||
        MultiByteToWideChar(CP_ACP, 0, installDir, -1, wideInstallDir, kPathSize) == 0 ||
        MultiByteToWideChar(CP_ACP, 0, definitionPath, -1, wideDefinitionPath, kPathSize) == 0)
        return;
    GUID kept;
    bool hasKept = readKeptGameInstanceId(&kept);
    HKEY records;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRecordsKey, 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY, &records) !=
        ERROR_SUCCESS)
        return;
    // Noted first and removed afterwards: a removal deletes keys of the
    // listing being walked.
    UnkeptRegistrations found = {};
    WCHAR scopeName[256];
    DWORD length = 256;
    for (DWORD i = 0; RegEnumKeyExW(records, i, scopeName, &length, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
         ++i, length = 256) {
        HKEY scope;
        if (RegOpenKeyExW(records, scopeName, 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY, &scope) != ERROR_SUCCESS)
            continue;
        findUnkeptIn(scope, wideInstallDir, wideDefinitionPath, hasKept ? &kept : NULL, &found);
        RegCloseKey(scope);
    }
    RegCloseKey(records);
    for (int i = 0; i < found.count; ++i) {
        removeGameFromExplorer(found.ids[i]);
        removeLeftoverPlayTask(found.ids[i]);
    }
}

// Whether Game Explorer keeps a record of the instance, in any scope.
static bool instanceRecorded(const WCHAR* idText) {
    HKEY records;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kGameRecordsKey, 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY, &records) !=
        ERROR_SUCCESS)
        return false;
    bool recorded = false;
    WCHAR scopeName[256];
    DWORD length = 256;
    for (DWORD i = 0;
         !recorded && RegEnumKeyExW(records, i, scopeName, &length, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
         ++i, length = 256) {
        HKEY scope, game;
        if (RegOpenKeyExW(records, scopeName, 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY, &scope) != ERROR_SUCCESS)
            continue;
        if (RegOpenKeyExW(scope, idText, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &game) == ERROR_SUCCESS) {
            recorded = true;
            RegCloseKey(game);
        }
        RegCloseKey(scope);
    }
    RegCloseKey(records);
    return recorded;
}

// Whether the shell link at link leads to target. The target is read from
// the link's item list: the setup's links carry no LinkInfo, whose ANSI
// path is what GetPath gives.
static bool linkLeadsTo(const char* link, const char* target) {
    WCHAR wideLink[kPathSize];
    if (MultiByteToWideChar(CP_ACP, 0, link, -1, wideLink, kPathSize) == 0) return false;
    HRESULT initialized = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    IShellLinkA* shellLink = NULL;
    IPersistFile* file = NULL;
    LPITEMIDLIST items = NULL;
    char stored[MAX_PATH] = {};
    bool leads =
        SUCCEEDED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&shellLink)) &&
        SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, (void**)&file)) &&
        SUCCEEDED(file->Load(wideLink, STGM_READ)) && SUCCEEDED(shellLink->GetIDList(&items)) && items != NULL &&
        SHGetPathFromIDListA(items, stored) && lstrcmpiA(stored, target) == 0;
    CoTaskMemFree(items);
    if (file != NULL) file->Release();
    if (shellLink != NULL) shellLink->Release();
    if (initialized == S_OK || initialized == S_FALSE) CoUninitialize();
    return leads;
}

void removeUnnamedPlayTasks() {
    char folder[kPathSize] = {};
    char target[kPathSize];
    if (!SHGetSpecialFolderPathA(NULL, folder, CSIDL_LOCAL_APPDATA, FALSE) ||
        !joinPath(folder, "Microsoft\\Windows\\GameExplorer") ||
        !composeInstallDir(target, g_state.installRoot, g_state.config) || !joinPath(target, g_state.config.GameExe))
        return;
    char pattern[kPathSize];
    if (!copyText(pattern, folder) || !joinPath(pattern, "*")) return;
    // Noted first and removed afterwards: a removal deletes folders of the
    // listing being walked.
    enum : int { kMaxUnnamed = 16 };
    GUID unnamed[kMaxUnnamed];
    int count = 0;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        WCHAR idText[64];
        GUID id;
        char link[kPathSize];
        int length = MultiByteToWideChar(CP_ACP, 0, entry.cFileName, -1, idText, 64);
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || length != 39 ||
            !parseGameInstanceId(idText, 38, &id) || instanceRecorded(idText) || !copyText(link, folder) ||
            !joinPath(link, entry.cFileName) || !joinPath(link, "PlayTasks\\0\\Play.lnk") || !linkLeadsTo(link, target))
            continue;
        unnamed[count++] = id;
    } while (count < kMaxUnnamed && FindNextFileA(search, &entry));
    FindClose(search);
    for (int i = 0; i < count; ++i) removeLeftoverPlayTask(unnamed[i]);
}
