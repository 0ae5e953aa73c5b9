#include "install/embedded_update.h"

#include "archive/archive_reader.h"
#include "common/common.h"
#include "archive/archive_format.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/install.h"
#include "resource_ids.h"

#include <string.h>

// installDir joined with the item's path; false when it would not fit.
static bool composeDestination(char (&destination)[kPathSize], const UpdateItem& item) {
    return item.nameOffset != kUpdateItemTooLong && composeInstallDir(destination) && joinPath(destination, item.path);
}

bool readCorrectedFileList() {
    g_state.updateItemCount = 0;
    g_state.updateResource = loadResourceBytes(g_state.hInstance, MAKEINTRESOURCEA(IDR_UPDATE_ARCHIVE),
                                               RT_UPDATE_ARCHIVE, &g_state.updateResourceSize);
    if (g_state.updateResource == NULL) return false;
    g_state.updateArchive = openArchive(g_state.updateResource, g_state.updateResourceSize);
    if (g_state.updateArchive == NULL) return false;
    g_state.updateEntries = g_state.updateArchive + kArchiveHeaderSize;
    char tempFolder[kPathSize];
    DWORD length = GetTempPathA(sizeof tempFolder, tempFolder);
    bool extracted = length != 0 && length < sizeof tempFolder && copyText(g_state.updateIniPath, tempFolder) &&
                     joinPath(g_state.updateIniPath, "UPDATE.INI") && archiveHoldsMember("UPDATE.INI") &&
                     extractArchiveMember("UPDATE.INI", g_state.updateIniPath);
    if (extracted) collectUpdateItems();
    // The update step opens the archive afresh.
    GlobalFree(g_state.updateArchive);
    g_state.updateArchive = NULL;
    g_state.updateEntries = NULL;
    return extracted;
}

int applyEmbeddedUpdate() {
    g_state.updateResource = loadResourceBytes(g_state.hInstance, MAKEINTRESOURCEA(IDR_UPDATE_ARCHIVE),
                                               RT_UPDATE_ARCHIVE, &g_state.updateResourceSize);
    if (g_state.updateResource == NULL) {
        showSetupError(kUpdateArchiveMissingText);
        return 0;
    }
    g_state.updateArchive = openArchive(g_state.updateResource, g_state.updateResourceSize);
    if (g_state.updateArchive == NULL) {
        showSetupError(kUpdateArchiveUnreadableText);
        return 0;
    }
    g_state.updateEntries = g_state.updateArchive + kArchiveHeaderSize;

    // A temporary folder too long to hold UPDATE.INI's path is refused
    // like a missing member.
    char tempFolder[kPathSize];
    DWORD length = GetTempPathA(sizeof tempFolder, tempFolder);
    if (length == 0 || length >= sizeof tempFolder || !copyText(g_state.updateIniPath, tempFolder) ||
        !joinPath(g_state.updateIniPath, "UPDATE.INI") || !extractArchiveMember("UPDATE.INI", g_state.updateIniPath)) {
        showSetupError(kUpdateListMissingText);
        return 0;
    }

    bool overwriteOnly = overwriteOnlyIsOn();
    collectUpdateItems();

    for (int i = 0; i < g_state.updateItemCount; ++i) {
        const UpdateItem& item = g_state.updateItems[i];
        char destination[kPathSize];
        bool composed = composeDestination(destination, item);
        if (overwriteOnly) {
            // A path too long to name is no file of the installation.
            if (!composed) continue;
            DWORD attributes = GetFileAttributesA(destination);
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        }
        if (!composed || !extractArchiveMember(item.path + item.nameOffset, destination)) {
            showSetupError(kWriteFailedText);
            return 0;
        }
    }
    return 1;
}
