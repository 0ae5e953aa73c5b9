/*
 * Holds the program-wide record and the small functions that reset it or derive the caption,
 * source paths, install folder and type count.
 */
#include "config/config.h"

#include "common/common.h"
#include "common/seams.h"
#include "common/folder_names.h"
#include "common/texts.h"

#include <string.h>

SetupState g_state;

void resetSetupState() {
    // Works only while the record is plain data; handles in it are forgotten, not closed.
    memset(&g_state, 0, sizeof g_state);
    lstrcpyA(g_state.setupCaption, "SETUP");
    g_state.reportMissingKeys = true;
    resetSeams();
}

void captionLoadedTitle() {
    formatText(g_state.setupCaption, kSetupCaptionFormat, g_state.config.GameTitle);
}

// When only the SETUP.INI path fails to fit, sourceRoot has already changed.
bool useDiscAt(const char* root) {
    return copyText(g_state.sourceRoot, root) && copyText(g_state.setupIniPath, root) &&
           joinPath(g_state.setupIniPath, "SETUP.INI");
}

bool composeInstallDir(char (&installDir)[kPathSize], const char* root, const SetupConfig& config) {
    // Names no folder may have would make the shell copy the game
    // elsewhere; no path is made of them.
    if (checkFolderName(config.CompanyName).problem != kFolderNameFits ||
        checkFolderName(config.GameDir).problem != kFolderNameFits)
        return false;
    return copyText(installDir, root) && joinPath(installDir, config.CompanyName) &&
           joinPath(installDir, config.GameDir);
}

// A count of -1 gives 0, 2 stays 2, and 7 gives 3.
int32_t offeredTypeCount(const SetupConfig& config) {
    int32_t count = config.InstallSelects;
    if (count < 0) return 0;
    return count < kMaxInstallTypes ? count : kMaxInstallTypes;
}
