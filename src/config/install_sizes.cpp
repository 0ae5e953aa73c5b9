#include "config/config.h"

#include "common/common.h"
#include "common/folder_walk.h"
#include "common/texts.h"
#include "install/copy_plan.h"
#include "install/install.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

static void raiseTo(uint32_t* longest, size_t length) {
    if (length > *longest) *longest = (uint32_t)length;
}

// What a walk of a listed folder measures: with total, the bytes of its
// files (names with a leading dot, and everything below them, skipped);
// and the longest path below installDir of anything in it, where relative
// is the length of the folder's own path there (0 for a folder whose
// contents fill installDir). Names with a leading dot count for the path:
// the shell copies them.
struct ListedFolderMeasure {
    size_t relative;
    uint64_t* total;
    uint32_t* longest;
    int uncountedFrom; // the depth of the dot-named folder the walk is in; INT_MAX outside one
};

static WalkStep measureListedEntry(const WalkEntry& entry, void* context) {
    ListedFolderMeasure& measure = *(ListedFolderMeasure*)context;
    const char* name = entry.found.cFileName;
    // The walk goes depth first: an entry no deeper than the dot-named
    // folder is past it.
    if (entry.depth <= measure.uncountedFrom) measure.uncountedFrom = INT_MAX;
    raiseTo(measure.longest, (measure.relative > 0 ? measure.relative + 1 : 0) + entry.relativeLength);
    bool counted = measure.total != NULL && measure.uncountedFrom == INT_MAX && name[0] != '.';
    if (entry.found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (name[0] == '.' && measure.uncountedFrom == INT_MAX) measure.uncountedFrom = entry.depth;
    } else if (counted) {
        *measure.total += ((uint64_t)entry.found.nFileSizeHigh << 32) | entry.found.nFileSizeLow;
    }
    return kWalkOn;
}

static void walkListedFolder(const char* folder, size_t relative, uint64_t* total, uint32_t* longest) {
    ListedFolderMeasure measure = {relative, total, longest, INT_MAX};
    FolderWalk walk = {measureListedEntry, &measure, "*.*", NULL, NULL, false};
    walkFolderTree(folder, walk);
}

void directorySize(const char* folder, uint64_t* total) {
    *total = 0;
    uint32_t longest = 0;
    walkListedFolder(folder, 0, total, &longest);
}

// The size of a listed file. One that exists but cannot be opened counts by
// the size its directory entry reports.
static uint64_t listedFileSize(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size;
        BOOL known = GetFileSizeEx(file, &size);
        CloseHandle(file);
        if (known) return (uint64_t)size.QuadPart;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
    return ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

static void showMissingItem(int typeIndex, const char* itemPath) {
    char message[kMessageSize];
    if (formatText(message, kItemNotFoundFormat, typeIndex, itemPath)) showSetupError(message);
}

bool measureInstallSizes(SetupConfig& config, const char* sourceRoot) {
    for (int t = 0; t < config.InstallSelects; ++t) {
        InstallType& type = config.installTypes[t];
        bool toMeasure = type.size == 0;
        if (type.multiDisc || type.items[0].path[0] == '\0') continue;
        for (int i = 0; i < kMaxInstallItems && type.items[i].path[0] != '\0'; ++i) {
            char source[kPathSize];
            DWORD attributes = INVALID_FILE_ATTRIBUTES;
            if (copyText(source, sourceRoot) && joinPath(source, type.items[i].path))
                attributes = GetFileAttributesA(source);
            // A path too long to compose cannot be on the disc either.
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                showMissingItem(t, type.items[i].path);
                return false;
            }
            // Where the copy puts the item below installDir, and so how long
            // a destination root can be (the destination page refuses one
            // too long for the deepest file). Measured also where the size
            // is given.
            bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            size_t landing = strlen(itemLandingName(type.items[i].path, i == 0, isFolder));
            raiseTo(&type.longestLanding, landing);
            if (isFolder) {
                walkListedFolder(source, landing, toMeasure ? &type.size : NULL, &type.longestLanding);
            } else if (toMeasure) {
                type.size += listedFileSize(source);
            }
        }
    }
    return true;
}
