#include "common/folder_walk.h"

#include "common/common.h"

#include <string.h>

static bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The folder's path with the backslash that joinPath would put before a
// name; *prefix is where the name goes. The same rule and bound as joinPath
// of each name, without stepping through the folder's path for each.
static bool startPath(char (&path)[MAX_PATH], const char* folder, size_t* prefix) {
    if (!copyText(path, folder) || !joinPath(path, "")) return false;
    *prefix = strlen(path);
    return true;
}

// joinPath's bound: the name and two terminating zeros.
static bool putName(char (&path)[MAX_PATH], size_t prefix, const char* name, size_t nameLength) {
    if (prefix + nameLength + 2 > MAX_PATH) return false;
    memcpy(path + prefix, name, nameLength);
    path[prefix + nameLength] = '\0';
    path[prefix + nameLength + 1] = '\0';
    return true;
}

static bool walkLevel(const FolderWalk& walk, const char* folder, const char* mirrorFolder, int depth,
                      size_t relativeLength) {
    char path[MAX_PATH];
    size_t prefix = 0;
    if (!startPath(path, folder, &prefix) || !putName(path, prefix, walk.pattern, strlen(walk.pattern)))
        return !walk.wholeListings;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return !walk.wholeListings;
    char mirrored[MAX_PATH];
    size_t mirrorPrefix = 0;
    bool mirrorStarts = mirrorFolder != NULL && startPath(mirrored, mirrorFolder, &mirrorPrefix);
    bool whole = true;
    do {
        const char* name = found.cFileName;
        if (isDotEntry(name)) continue;
        size_t nameLength = strlen(name);
        WalkEntry entry = {found,        depth, NULL,
                           mirrorFolder, NULL,  (relativeLength > 0 ? relativeLength + 1 : 0) + nameLength};
        if (putName(path, prefix, name, nameLength)) entry.path = path;
        if (mirrorStarts && putName(mirrored, mirrorPrefix, name, nameLength)) entry.mirrorPath = mirrored;
        WalkStep step = walk.visit(entry, walk.context);
        bool into = step == kWalkOn && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && entry.path != NULL &&
                    (mirrorFolder == NULL || entry.mirrorPath != NULL);
        if (step == kWalkStop || (into && !walkLevel(walk, path, entry.mirrorPath, depth + 1, entry.relativeLength))) {
            whole = false;
            break;
        }
    } while (walk.next != NULL ? walk.next(search, &found) : FindNextFileA(search, &found));
    if (whole && walk.wholeListings && GetLastError() != ERROR_NO_MORE_FILES) whole = false;
    FindClose(search);
    return whole;
}

bool walkFolderTree(const char* folder, const FolderWalk& walk) {
    return walkLevel(walk, folder, walk.mirror, 1, 0);
}
