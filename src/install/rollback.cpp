#include "install/install.h"

#include "common/common.h"
#include "config/config.h"

#include <shellapi.h>

void rollBackInstallation(HWND dialog, const char* pendingMessage) {
    const SetupConfig& config = g_state.config;
    // GUID_NULL when the failure came before the registration or Game
    // Explorer had no instance for the game: nothing to remove then.
    if (!guidIsNull(g_state.gameInstanceId)) removeGameFromExplorer(g_state.gameInstanceId);

    // RegDeleteKeyA removes one key without subkeys: System goes first so
    // that the game's key can follow; a subkey of any other name keeps it.
    char subkey[kMessageSize];
    if (formatText(subkey, "Software\\%s\\%s\\System", config.CompanyName, config.GameDir))
        RegDeleteKeyA(HKEY_CURRENT_USER, subkey);
    if (formatText(subkey, "Software\\%s\\%s", config.CompanyName, config.GameDir))
        RegDeleteKeyA(HKEY_CURRENT_USER, subkey);
    RegFlushKey(HKEY_CURRENT_USER);
    if (formatText(subkey, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s", config.GameDir))
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, subkey);
    RegFlushKey(HKEY_LOCAL_MACHINE);

    g_state.autoAdvance = false;
    if (pendingMessage != NULL) MessageBoxA(g_state.mainWindow, pendingMessage, g_state.setupCaption, MB_ICONERROR);
    EndDialog(dialog, -1);
}

void removeInstallDirectory() {
    // The wizard also ends early (Cancel on any page, a failed destination
    // check), when installRoot is empty or only the proposed root, and the
    // folder named installDir may be the user's own. Only a folder that
    // this run's copying created is ever deleted; runInstallStep records
    // that in installDirCreatedByCopy.
    if (!g_state.installDirCreatedByCopy) return;
    char installDir[kPathSize];
    if (!composeInstallDir(installDir)) return;
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = installDir;
    // Deleted for good (no FOF_ALLOWUNDO), without progress, question or error box.
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    runShellFileOperation(&operation);
}
