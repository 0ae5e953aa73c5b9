#include "config/config.h"

#include "common/common.h"

#include <string.h>

SetupState g_state;

void resetSetupState() {
    memset(&g_state, 0, sizeof g_state);
    lstrcpyA(g_state.setupCaption, "SETUP");
    g_state.reportMissingKeys = true;
}

bool composeInstallDir(char (&installDir)[kPathSize]) {
    return copyText(installDir, g_state.installRoot) && joinPath(installDir, g_state.config.CompanyName) &&
           joinPath(installDir, g_state.config.GameDir);
}
