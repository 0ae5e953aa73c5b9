#include "check/check.h"

#include "common/common.h"
#include "config/config.h"
#include "install/embedded_update.h"

namespace {

// Where the items of disc `number` can be read, as the check of the listed
// files decides it; false for a disc whose folder was not given.
bool discRootOf(const CheckRun& run, int number, std::string* root) {
    *root = run.discRoot;
    for (const ExtraDisc& extra : run.extraDiscs)
        if (extra.number == number) *root = extra.root;
    const char* checkFile = g_state.config.diskCheckFiles[number];
    if (checkFile[0] == '\0') return true;
    char path[kPathSize];
    return copyText(path, root->c_str()) && joinPath(path, checkFile) &&
           GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool isFolderAt(const std::string& root, const char* relative, bool wantFolder) {
    char path[kPathSize];
    if (!copyText(path, root.c_str()) || !joinPath(path, relative)) return false;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == wantFolder;
}

// `prefix` followed by a backslash starts `path`: the rest, or NULL.
const char* below(const char* path, const char* prefix) {
    size_t length = lstrlenA(prefix);
    if (length == 0 || (size_t)lstrlenA(path) <= length || path[length] != '\\') return NULL;
    std::string head(path, length);
    return lstrcmpiA(head.c_str(), prefix) == 0 ? path + length + 1 : NULL;
}

}  // namespace

int loadedTypeCount() {
    int selects = g_state.config.InstallSelects;
    return selects < kMaxInstallTypes ? selects : kMaxInstallTypes;
}

Presence installationHolds(const CheckRun& run, int t, const char* relative, bool wantFolder) {
    const InstallType& type = g_state.config.installTypes[t];
    bool installDirMade = false;
    Presence result = kAbsent;
    for (int i = 0; i < kMaxInstallItems && type.items[i].path[0] != '\0'; ++i) {
        const InstallFileItem& item = type.items[i];
        std::string root;
        DWORD attributes = INVALID_FILE_ATTRIBUTES;
        char source[kPathSize];
        if (discRootOf(run, item.disc, &root) && copyText(source, root.c_str()) && joinPath(source, item.path))
            attributes = GetFileAttributesA(source);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            // An item that cannot be looked at, or that is missing and
            // reported as such already.
            result = kUnknown;
            installDirMade = true;
            continue;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            installDirMade = true;
            if (wantFolder ? below(item.path, relative) != NULL : lstrcmpiA(item.path, relative) == 0) return kPresent;
            continue;
        }
        if (!installDirMade) {
            installDirMade = true;
            if (isFolderAt(source, relative, wantFolder)) return kPresent;
            continue;
        }
        const char* name = item.path + memberNameOffset(item.path);
        if (wantFolder && lstrcmpiA(name, relative) == 0) return kPresent;
        const char* rest = below(relative, name);
        if (rest != NULL && isFolderAt(source, rest, wantFolder)) return kPresent;
    }
    return result;
}
