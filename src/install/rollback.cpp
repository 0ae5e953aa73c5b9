#include "install/install.h"

#include "common/common.h"
#include "config/setup_state.h"

#include <shellapi.h>

void removeInstallDirectory() {
    // A folder the setup did not create (the user's own, or one that
    // existed before this run) is never deleted.
    if (!g_state.installDirCreatedByCopy) return;
    char installDir[kPathSize];
    if (!copyText(installDir, g_state.installRoot) || !joinPath(installDir, g_state.config.CompanyName) ||
        !joinPath(installDir, g_state.config.GameDir))
        return;
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = installDir;
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    SHFileOperationA(&operation);
}
