#include "install/install.h"

#include "common/common.h"
#include "config/config.h"
#include "install/registry_layout.h"

#include <shellapi.h>

// A game key that keeps a subkey of the game's own (its settings) stays,
// and with it what the records wrote: InstPath there would make every later
// run start a game that is gone. The values the records write go instead.
static void deleteRecordValues(const char* gameKey) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, gameKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    static const char* const kRecordValues[] = {kInstallPathValue, kInstallModeValue, kDataPathValue,
                                                kGameInstanceIdValue};
    for (const char* name : kRecordValues) RegDeleteValueA(key, name);
    RegCloseKey(key);
}

void rollBackInstallation(HWND dialog, const char* pendingMessage) {
    const SetupConfig& config = g_state.config;
    // GUID_NULL when the failure came before the registration or Game
    // Explorer had no instance for the game: nothing to remove then.
    if (!guidIsNull(g_state.gameInstanceId)) removeGameFromExplorer(g_state.gameInstanceId);
    // The shortcuts, the Play task and the folders this run made for them
    // point into the installation that is about to go. The company folder
    // still holds installDir here; removeInstallDirectory tries it again.
    removeMadeItems();

    // RegDeleteKeyA removes one key without subkeys: System goes first so
    // that the game's key can follow; a subkey of any other name keeps it.
    char subkey[kMessageSize];
    char systemKey[kMessageSize];
    bool gameKeyFits = formatText(subkey, kGameKeyFormat, config.CompanyName, config.GameDir);
    if (gameKeyFits && copyText(systemKey, subkey) && appendText(systemKey, kGameSystemSubkey))
        RegDeleteKeyA(HKEY_CURRENT_USER, systemKey);
    if (gameKeyFits && RegDeleteKeyA(HKEY_CURRENT_USER, subkey) != ERROR_SUCCESS) deleteRecordValues(subkey);
    RegFlushKey(HKEY_CURRENT_USER);
    if (formatText(subkey, kUninstallKeyFormat, config.GameDir)) RegDeleteKeyA(HKEY_LOCAL_MACHINE, subkey);
    RegFlushKey(HKEY_LOCAL_MACHINE);

    g_state.autoAdvance = false;
    if (pendingMessage != NULL) {
        bringWizardToFront();
        MessageBoxA(g_state.mainWindow, pendingMessage, g_state.setupCaption, MB_ICONERROR | MB_SETFOREGROUND);
    }
    EndDialog(dialog, -1);
}

void removeInstallDirectory() {
    // The wizard also ends early (Cancel on any page, a failed destination
    // check), when installRoot is empty or only the proposed root, and the
    // folder named installDir may be the user's own. Only a folder that
    // this run's copying created is ever deleted; runInstallStep records
    // that in installDirCreatedByCopy.
    char installDir[kPathSize];
    if (g_state.installDirCreatedByCopy && composeInstallDir(installDir, g_state.installRoot, g_state.config)) {
        SHFILEOPSTRUCTA operation = {};
        operation.wFunc = FO_DELETE;
        operation.pFrom = installDir;
        // Deleted for good (no FOF_ALLOWUNDO), without progress, question or error box.
        operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
        runShellFileOperation(&operation);
    }
    // The company folder, when this run's copying made it and installDir
    // was all it held.
    removeMadeItems();
}
