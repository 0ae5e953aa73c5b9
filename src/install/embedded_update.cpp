/*
 * Takes the update archive from the setup's own executable and works through its UPDATE.INI,
 * either just to learn which files the update lists or to write them into the installation. Both
 * entry points load the resource, open the archive and extract UPDATE.INI to the temporary folder
 * on their own, so neither needs the other to have run. Both fill the item list in g_state for the
 * selected type, so the later call replaces what the earlier one left there.
 */
#include "install/embedded_update.h"

#include "archive/archive_reader.h"
#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/install.h"
#include "resource_ids.h"

#include <string.h>

// installDir joined with the item's path; false when it would not fit.
static bool composeDestination(char (&destination)[kPathSize], const UpdateItem& item) {
    return item.nameOffset != kUpdateItemTooLong &&
           composeInstallDir(destination, g_state.installRoot, g_state.config) && joinPath(destination, item.path);
}

// The archive keeps the pointer to bytes, so they must stay valid while members are extracted.
bool openUpdateArchive(const uint8_t* bytes, uint32_t size, OpenedArchive* archive) {
    archive->bytes = bytes;
    archive->size = size;
    archive->directory = bytes != NULL ? openArchive(bytes, size) : NULL;
    return archive->directory != NULL;
}

bool extractUpdateIni(const OpenedArchive& archive, const char* folder, char (&iniPath)[kPathSize]) {
    return copyText(iniPath, folder) && joinPath(iniPath, "UPDATE.INI") &&
           extractArchiveMember(archive, "UPDATE.INI", iniPath);
}

// The update archive of the setup's own executable.
static const uint8_t* loadUpdateResource(uint32_t* size) {
    return loadResourceBytes(g_state.hInstance, MAKEINTRESOURCEA(IDR_UPDATE_ARCHIVE), RT_UPDATE_ARCHIVE, size);
}

// The temporary folder, where UPDATE.INI is extracted; a folder too long
// to hold UPDATE.INI's path is refused like a missing member.
static bool temporaryFolder(char (&folder)[kPathSize]) {
    // GetTempPathA returns 0 on failure and, when the buffer is too small, the size it needs, so
    // only a length below the buffer's size means that folder was filled.
    DWORD length = GetTempPathA(sizeof folder, folder);
    return length != 0 && length < sizeof folder;
}

bool readCorrectedFileList() {
    // Cleared first, so that a return on failure leaves an empty list and not an earlier one.
    g_state.updateItemCount = 0;
    uint32_t size = 0;
    const uint8_t* bytes = loadUpdateResource(&size);
    if (bytes == NULL) return false;
    OpenedArchive archive;
    if (!openUpdateArchive(bytes, size, &archive)) return false;
    char tempFolder[kPathSize];
    char iniPath[kPathSize];
    // The member is looked for before it is extracted, because a failed extraction shows a box and
    // a missing list is answered here only with false.
    bool extracted = temporaryFolder(tempFolder) && archiveHoldsMember(archive, "UPDATE.INI") &&
                     extractUpdateIni(archive, tempFolder, iniPath);
    if (extracted) g_state.updateItemCount = collectUpdateItems(iniPath, g_state.selectedType, g_state.updateItems);
    // The update step opens the archive afresh.
    GlobalFree(archive.directory);
    return extracted;
}

// Returns 1 when the items were gone through, even if there were none, and 0 after a message.
int applyEmbeddedUpdate() {
    uint32_t size = 0;
    const uint8_t* bytes = loadUpdateResource(&size);
    if (bytes == NULL) {
        showSetupError(kUpdateArchiveMissingText);
        return 0;
    }
    OpenedArchive archive;
    if (!openUpdateArchive(bytes, size, &archive)) {
        showSetupError(kUpdateArchiveUnreadableText);
        return 0;
    }

    char tempFolder[kPathSize];
    char iniPath[kPathSize];
    if (!temporaryFolder(tempFolder) || !extractUpdateIni(archive, tempFolder, iniPath)) {
        showSetupError(kUpdateListMissingText);
        return 0;
    }

    bool overwriteOnly = overwriteOnlyIsOn(iniPath);
    g_state.updateItemCount = collectUpdateItems(iniPath, g_state.selectedType, g_state.updateItems);

    for (int i = 0; i < g_state.updateItemCount; ++i) {
        const UpdateItem& item = g_state.updateItems[i];
        char destination[kPathSize];
        // Kept as a result because the two modes differ: overwrite-only skips an item without a
        // usable path, the other mode stops with an error.
        bool composed = composeDestination(destination, item);
        if (overwriteOnly) {
            // A path too long to name is no file of the installation.
            if (!composed) continue;
            DWORD attributes = GetFileAttributesA(destination);
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        }
        // The member is named by the path from nameOffset on, while the destination keeps the
        // whole path: Data\a.dat with offset 5 takes member a.dat to Data\a.dat below installDir.
        // Testing composed first keeps the offset of -1 from being used.
        if (!composed || !extractArchiveMember(archive, item.path + item.nameOffset, destination)) {
            showSetupError(kWriteFailedText);
            return 0;
        }
    }
    return 1;
}
