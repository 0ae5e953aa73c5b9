#include "install/install.h"

#include "archive/archive_reader.h"
#include "common/common.h"
#include "config/config.h"
#include "resource_ids.h"

#include <stdio.h>
#include <string.h>

// Where the member name begins in an item's path: after the last real
// backslash. Trail bytes of double-byte characters can equal the backslash
// and are stepped over with their lead byte.
static int32_t memberNameOffset(const char* path) {
    int32_t lastBackslash = -1;
    int32_t p = 0;
    while (path[p] != '\0') {
        if (IsDBCSLeadByte((BYTE)path[p])) {
            if (path[p + 1] == '\0') break;  // a cut character: nothing follows
            p += 2;
        } else {
            if (path[p] == '\\') lastBackslash = p;
            ++p;
        }
    }
    return lastBackslash + 1;
}

// Reads UpdateFile00 on, up to the first missing key; an item whose type
// prefix names another installation type is passed over.
static void collectUpdateItems() {
    g_state.updateItemCount = 0;
    for (int i = 0; i < kMaxUpdateItems; ++i) {
        char key[16];
        snprintf(key, sizeof key, "UpdateFile%02i", i);
        char value[kPathSize];
        if (!readIniString("UPDATE", key, value, sizeof value, g_state.updateIniPath)) break;
        const char* path = value;
        if (value[0] != '\0' && value[1] == ',') {
            if (value[0] - '0' != g_state.selectedType) continue;
            path = value + 2;
        }
        UpdateItem& item = g_state.updateItems[g_state.updateItemCount];
        copyText(item.path, path);
        item.nameOffset = memberNameOffset(item.path);
        ++g_state.updateItemCount;
    }
}

static bool overwriteOnlyIsOn() {
    char value[kPathSize];
    return readIniString("UPDATE", "OverwriteOnly", value, sizeof value, g_state.updateIniPath) &&
           parseInt32(value) != 0;
}

int applyEmbeddedUpdate() {
    g_state.updateResource = loadResourceBytes(g_state.hInstance, MAKEINTRESOURCEA(IDR_UPDATE_ARCHIVE),
                                               RT_UPDATE_ARCHIVE, &g_state.updateResourceSize);
    if (g_state.updateResource == NULL) {
        showSetupError("UPDATE.ZR4 not found");
        return 0;
    }
    g_state.updateArchive = openArchive(g_state.updateResource, g_state.updateResourceSize);
    if (g_state.updateArchive == NULL) {
        showSetupError("RESOURCE READ ERROR");
        return 0;
    }
    g_state.updateEntries = g_state.updateArchive + 16;

    char tempFolder[kPathSize];
    DWORD length = GetTempPathA(sizeof tempFolder, tempFolder);
    if (length == 0 || length >= sizeof tempFolder || !copyText(g_state.updateIniPath, tempFolder) ||
        !joinPath(g_state.updateIniPath, "UPDATE.INI") ||
        !extractArchiveMember("UPDATE.INI", g_state.updateIniPath)) {
        showSetupError("UPDATE.INI not found at UPDATE.ZR4");
        return 0;
    }

    bool overwriteOnly = overwriteOnlyIsOn();
    collectUpdateItems();

    const SetupConfig& config = g_state.config;
    for (int i = 0; i < g_state.updateItemCount; ++i) {
        const UpdateItem& item = g_state.updateItems[i];
        char destination[kPathSize];
        bool composed = copyText(destination, g_state.installRoot) && joinPath(destination, config.CompanyName) &&
                        joinPath(destination, config.GameDir) && joinPath(destination, item.path);
        if (overwriteOnly) {
            // A path too long to name cannot exist in the installation.
            if (!composed) continue;
            DWORD attributes = GetFileAttributesA(destination);
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        }
        // A destination too long to name cannot be written either.
        if (!composed || !extractArchiveMember(item.path + item.nameOffset, destination)) {
            showSetupError("ファイルの書き込みに失敗しました");
            return 0;
        }
    }
    return 1;
}
