#include "install/install.h"

#include "common/common.h"
#include "config/config.h"
#include "install/registry_layout.h"

#include <string.h>

static const char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

static bool createKey(HKEY root, const char* subkey, HKEY* key) {
    return RegCreateKeyExA(root, subkey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, key, NULL) ==
           ERROR_SUCCESS;
}

// Strings are stored with their terminating NUL, in the system code page.
static bool setString(HKEY key, const char* name, const char* text) {
    return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1) == ERROR_SUCCESS;
}

static bool setBinary(HKEY key, const char* name, const void* data, DWORD size) {
    return RegSetValueExA(key, name, 0, REG_BINARY, (const BYTE*)data, size) == ERROR_SUCCESS;
}

bool writeProductKey() {
    const SetupConfig& config = g_state.config;
    char subkey[kMessageSize];
    char installDir[kPathSize];
    char dataPath[kPathSize];
    // Every path is composed before the key is touched, so that one that
    // would not fit refuses the whole record instead of leaving half of it.
    if (!formatText(subkey, kGameKeyFormat, config.CompanyName, config.GameDir)) return false;
    if (!composeInstallDir(installDir, g_state.installRoot, g_state.config)) return false;
    if (!copyText(dataPath, g_state.localAppDataPath[0] != '\0' ? g_state.localAppDataPath : installDir)) return false;
    // Joining the empty component adds the one trailing backslash.
    if (!joinPath(dataPath, "")) return false;

    // Little-endian regardless of how the compiler lays out the integer.
    uint32_t type = (uint32_t)g_state.selectedType;
    const BYTE mode[4] = {(BYTE)type, (BYTE)(type >> 8), (BYTE)(type >> 16), (BYTE)(type >> 24)};

    HKEY key;
    if (!createKey(HKEY_CURRENT_USER, subkey, &key)) return false;
    bool written = setBinary(key, kInstallModeValue, mode, sizeof mode) && setString(key, kDataPathValue, dataPath);
    // An id from an earlier installation stays when this one has none.
    if (written && !guidIsNull(g_state.gameInstanceId))
        written = setBinary(key, kGameInstanceIdValue, &g_state.gameInstanceId, sizeof g_state.gameInstanceId);
    // InstPath makes every later run count the game as installed and start
    // it: it is the last value the setup writes, so that a run ended from
    // outside at any moment before leaves a game that the next run
    // installs again, and one ended after leaves a whole installation.
    written = written && setString(key, kInstallPathValue, installDir);
    bool result = written && RegFlushKey(key) == ERROR_SUCCESS;
    RegCloseKey(key);
    return result;
}

static bool formatGameKey(char (&subkey)[kMessageSize]) {
    return formatText(subkey, kGameKeyFormat, g_state.config.CompanyName, g_state.config.GameDir);
}

bool recordGameInstanceId() {
    char subkey[kMessageSize];
    HKEY key;
    if (!formatGameKey(subkey) || !createKey(HKEY_CURRENT_USER, subkey, &key)) return false;
    bool result = setBinary(key, kGameInstanceIdValue, &g_state.gameInstanceId, sizeof g_state.gameInstanceId) &&
                  RegFlushKey(key) == ERROR_SUCCESS;
    RegCloseKey(key);
    return result;
}

// The id in the game's key, with or without InstPath beside it.
static bool readKeptId(GUID* instanceId, bool* installed) {
    char subkey[kMessageSize];
    HKEY key;
    if (!formatGameKey(subkey) || RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    *installed = RegQueryValueExA(key, kInstallPathValue, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
    GUID id = {};
    DWORD type = 0;
    DWORD size = sizeof id;
    bool found = RegQueryValueExA(key, kGameInstanceIdValue, NULL, &type, (BYTE*)&id, &size) == ERROR_SUCCESS &&
                 type == REG_BINARY && size == sizeof id && !guidIsNull(id);
    RegCloseKey(key);
    if (found) *instanceId = id;
    return found;
}

bool readKeptGameInstanceId(GUID* instanceId) {
    bool installed;
    return readKeptId(instanceId, &installed);
}

bool writeUninstallKey() {
    const SetupConfig& config = g_state.config;
    char subkey[kMessageSize];
    char uninstaller[kPathSize];
    if (!formatText(subkey, kUninstallKeyFormat, config.GameDir)) return false;
    if (!composeInstallDir(uninstaller, g_state.installRoot, g_state.config) ||
        !joinPath(uninstaller, config.UninstExe))
        return false;
    // Windows runs this value as a command line: unquoted, a path with
    // blanks (C:\Program Files\...) would start C:\Program.exe if present.
    char command[kPathSize + 2];
    if (!formatText(command, "\"%s\"", uninstaller)) return false;

    HKEY key;
    if (!createKey(HKEY_LOCAL_MACHINE, subkey, &key)) return false;
    bool result = setString(key, kDisplayNameValue, config.GameTitle) &&
                  setString(key, kUninstallStringValue, command) && RegFlushKey(key) == ERROR_SUCCESS;
    RegCloseKey(key);
    return result;
}

// ProgramFilesDir as stored, when it is there and fits 260 bytes with its
// NUL. The registry does not promise a terminating NUL, so the value is
// read into a buffer one byte longer and terminated here.
static bool readProgramFilesDir(char (&folder)[kPathSize]) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char value[kPathSize + 1] = {};
    DWORD size = kPathSize;
    LONG status = RegQueryValueExA(key, "ProgramFilesDir", NULL, NULL, (BYTE*)value, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return false;
    value[size <= (DWORD)kPathSize ? size : (DWORD)kPathSize] = '\0';
    return copyText(folder, value);
}

void findDefaultInstallRoot() {
    char found[kPathSize];
    bool haveProgramFiles = readProgramFilesDir(found);

    char windows[kPathSize] = {};
    UINT length = GetWindowsDirectoryA(windows, sizeof windows);
    // Without a Windows folder to go by, C: is the system drive.
    if (length < 2 || length >= sizeof windows) copyText(windows, "C:");
    char driveRoot[kPathSize] = {windows[0], windows[1], '\\', '\0'};

    char root[kPathSize];
    copyText(root, driveRoot);
    if (haveProgramFiles) {
        copyText(root, found);
    } else if (!joinPath(root, "Program Files")) {
        copyText(root, driveRoot);
    }
    DWORD attributes = GetFileAttributesA(root);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) copyText(root, driveRoot);
    copyText(g_state.defaultInstallRoot, root);
}
