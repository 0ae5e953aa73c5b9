#include "config/config.h"

#include "common/common.h"
#include "common/seams.h"
#include "common/folder_names.h"

#include <string.h>

SetupState g_state;

void resetSetupState() {
    memset(&g_state, 0, sizeof g_state);
    lstrcpyA(g_state.setupCaption, "SETUP");
    g_state.reportMissingKeys = true;
    resetSeams();
}

bool composeInstallDir(char (&installDir)[kPathSize]) {
    // Names no folder may have would make the shell copy the game
    // elsewhere; no path is made of them.
    if (checkFolderName(g_state.config.CompanyName).problem != kFolderNameFits ||
        checkFolderName(g_state.config.GameDir).problem != kFolderNameFits)
        return false;
    return copyText(installDir, g_state.installRoot) && joinPath(installDir, g_state.config.CompanyName) &&
           joinPath(installDir, g_state.config.GameDir);
}
