#include "install/install.h"

#include "common/common.h"
#include "common/drive_probe.h"
#include "common/folder_walk.h"
#include "config/config.h"
#include "install/copy_plan.h"
#include "install/embedded_update.h"

#include <string.h>

static bool isFolderAt(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A running game holds its files open without sharing them for writing;
// opening one for writing with full sharing then fails with a sharing
// violation. Any other failure (no such file, a read-only file of an
// earlier installation, which the shell overwrites) is not a hold.
static DWORD openForCopyOver(const char* landed) {
    HANDLE file = CreateFileA(landed, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

// A corrected file or a shortcut is renamed over its name, which another
// program's handle refuses unless it shares deletion. Asking for the
// right to delete opens the name and deletes nothing.
static DWORD openForRenameOver(const char* path) {
    HANDLE file = CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, NULL);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

// Opens the file as openFor does, waiting while another program holds it
// as a rename or deletion waits (about five seconds): an antivirus or
// indexer that looks at a file a moment lets go within it, a running game
// does not. ERROR_SHARING_VIOLATION when it is held past the wait.
static DWORD openAfterTheWait(const char* path, DWORD (*openFor)(const char*)) {
    unsigned pauses = 0;
    for (;;) {
        DWORD error = openFor(path);
        if (error != ERROR_SHARING_VIOLATION || !waitWhileHeld(error, &pauses)) return error;
    }
}

static bool heldPastTheWait(const char* path, DWORD (*openFor)(const char*)) {
    return openAfterTheWait(path, openFor) == ERROR_SHARING_VIOLATION;
}

// A file the copy is to land at: false when another program holds it;
// notes in *replaced that a file stands there (the copy replaces it).
static bool landedFileReplaceable(const char* landed, bool* replaced) {
    DWORD error = openAfterTheWait(landed, openForCopyOver);
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) *replaced = true;
    return error != ERROR_SHARING_VIOLATION;
}

static WalkStep lookAtLandedPlace(const WalkEntry& entry, void* context) {
    bool* replaced = (bool*)context;
    // Paths that would not fit are left to the copy, which refuses them.
    if (entry.path == NULL || entry.mirrorPath == NULL) return kWalkPast;
    if (entry.found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return isFolderAt(entry.mirrorPath) ? kWalkOn : kWalkPast;
    return landedFileReplaceable(entry.mirrorPath, replaced) ? kWalkOn : kWalkStop;
}

// Walks the source folder and looks at each file's place below landed,
// only where that folder stands already: a fresh installation costs one
// look per item.
static bool folderReplaceable(const char* source, const char* landed, bool* replaced) {
    FolderWalk walk = {lookAtLandedPlace, replaced, "*", landed, NULL, false};
    return walkFolderTree(source, walk);
}

bool itemFilesReplaceable(const InstallFileItem& item, const char* installDir, bool first, bool* replacesFiles) {
    bool replaced = false;
    if (replacesFiles == NULL) replacesFiles = &replaced;
    *replacesFiles = false;
    // Nothing of an earlier installation to replace without its folder.
    if (!isFolderAt(installDir)) return true;
    CopyPlanItem plan;
    // A path too long fails its copy by itself.
    if (planItemCopy(item, first, g_state.sourceRoot, installDir, true, &plan) != kCopyPlanned) return true;
    DWORD attributes = GetFileAttributesA(plan.source);
    // A source missing from the disc fails its copy by itself.
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!plan.isFolder) return landedFileReplaceable(plan.landed, replacesFiles);
    return !isFolderAt(plan.landed) || folderReplaceable(plan.source, plan.landed, replacesFiles);
}

DiscCheckPath composeDiscCheckPath(int32_t disc, char (&checkPath)[kPathSize]) {
    if (disc < 0 || disc >= kDiscCount || g_state.config.diskCheckFiles[disc][0] == '\0') return kDiscHasNoCheckFile;
    return copyText(checkPath, g_state.sourceRoot) && joinPath(checkPath, g_state.config.diskCheckFiles[disc])
               ? kDiscCheckPathComposed
               : kDiscCheckPathTooLong;
}

bool discInDrive(int32_t disc) {
    char checkPath[kPathSize];
    switch (composeDiscCheckPath(disc, checkPath)) {
    case kDiscHasNoCheckFile: return true;
    case kDiscCheckPathTooLong: return false;
    case kDiscCheckPathComposed: break;
    }
    return probeDriveFileQuietly(checkPath) != INVALID_FILE_ATTRIBUTES;
}

int findHeldItem(const InstallType& type, const char* installDir, bool (&checked)[kMaxInstallItems],
                 bool (*replacesFiles)[kMaxInstallItems]) {
    for (int i = 0; i < kMaxInstallItems && type.items[i].path[0] != '\0'; ++i) {
        if (!discInDrive(type.items[i].disc)) continue;
        checked[i] = true;
        bool replaced = false;
        bool replaceable = itemFilesReplaceable(type.items[i], installDir, i == 0, &replaced);
        if (replacesFiles != NULL) (*replacesFiles)[i] = replaced;
        if (!replaceable) return i;
    }
    return -1;
}

HeldWrite findHeldWrittenFile(const char* installDir) {
    for (int i = 0; i < g_state.updateItemCount; ++i) {
        const UpdateItem& item = g_state.updateItems[i];
        char destination[kPathSize];
        // A path that would not fit fails its write by itself.
        if (item.nameOffset == kUpdateItemTooLong || !copyText(destination, installDir) ||
            !joinPath(destination, item.path))
            continue;
        if (heldPastTheWait(destination, openForRenameOver)) return kCorrectedFileHeld;
    }
    // Without the Programs folder the shortcut step fails by itself.
    char startMenuFolder[kPathSize];
    if (!readProgramsFolder() || !composeStartMenuFolder(startMenuFolder)) return kNothingHeld;
    const SetupConfig& config = g_state.config;
    for (int j = 0; j < config.Shortcuts && j < kMaxShortcuts; ++j) {
        char linkPath[kPathSize];
        if (composeShortcutPath(startMenuFolder, config.shortcutSpecs[j], linkPath) &&
            heldPastTheWait(linkPath, openForRenameOver))
            return kShortcutHeld;
    }
    // The Play task of an earlier run, at the instance id its game key
    // keeps: the registration removes it or writes over it. Its own write
    // comes only after the copy, so a held one is met here. Without Game
    // Explorer the registration touches nothing.
    GUID kept;
    char playLink[kPathSize];
    if (g_state.gameExplorerAvailable && readKeptGameInstanceId(&kept) && composePlayTaskFolder(NULL, kept, playLink) &&
        joinPath(playLink, "Play.lnk") && heldPastTheWait(playLink, openForRenameOver))
        return kShortcutHeld;
    return kNothingHeld;
}
