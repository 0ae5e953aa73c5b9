#include "check/check.h"

#include "common/common.h"
#include "config/config.h"
#include "install/embedded_update.h"

namespace {

bool fileAt(const std::string& root, const char* relative) {
    char path[kPathSize];
    return copyText(path, root.c_str()) && joinPath(path, relative) &&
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

const ExtraDisc* givenDisc(const CheckRun& run, int number) {
    const ExtraDisc* found = NULL;
    for (const ExtraDisc& extra : run.extraDiscs)
        if (extra.number == number) found = &extra;
    return found;
}

}  // namespace

int loadedTypeCount() {
    int selects = g_state.config.InstallSelects;
    return selects < kMaxInstallTypes ? selects : kMaxInstallTypes;
}

// The copy starts with the disc that carries SETUP.INI in the drive. A
// disc with a check file is asked for until that file is in the drive (the
// engineer's folder for it is what would be put in); a disc without one
// is never asked for, so its items are read from whatever disc the drive
// holds at that moment.
std::vector<ItemSource> itemSources(const CheckRun& run, int t) {
    std::vector<ItemSource> sources;
    const InstallType& type = g_state.config.installTypes[t];
    std::string inDrive = run.discRoot;
    for (int i = 0; i < kMaxInstallItems && type.items[i].path[0] != '\0'; ++i) {
        const InstallFileItem& item = type.items[i];
        ItemSource source = {&item, inDrive, kReadFromDrive};
        const char* checkFile = item.disc >= 0 && item.disc < kDiscCount ? g_state.config.diskCheckFiles[item.disc] : "";
        const ExtraDisc* given = givenDisc(run, item.disc);
        if (checkFile[0] == '\0') {
            if (given != NULL && given->root != inDrive) source.state = kReadWithoutAsking;
        } else if (fileAt(inDrive, checkFile)) {
            source.state = kReadFromDrive;
        } else if (given != NULL && fileAt(given->root, checkFile)) {
            inDrive = given->root;
            source.root = inDrive;
        } else if (given == NULL && fileAt(run.discRoot, checkFile)) {
            // No folder given for this number: the disc that carries
            // SETUP.INI is the one to put back in when it has the file.
            inDrive = run.discRoot;
            source.root = inDrive;
        } else {
            source.state = given != NULL || item.disc == 0 ? kCheckFileMissing : kDiscNotGiven;
            if (given != NULL) source.root = given->root;
        }
        sources.push_back(source);
    }
    return sources;
}

Presence installationHolds(const CheckRun& run, int t, const char* relative, bool wantFolder, std::string* found) {
    bool installDirMade = false;
    Presence result = kAbsent;
    for (const ItemSource& source : itemSources(run, t)) {
        const InstallFileItem& item = *source.item;
        DWORD attributes = INVALID_FILE_ATTRIBUTES;
        char path[kPathSize];
        if (source.state != kCheckFileMissing && source.state != kDiscNotGiven && copyText(path, source.root.c_str()) &&
            joinPath(path, item.path))
            attributes = GetFileAttributesA(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            // An item that cannot be looked at, or that is missing and
            // reported as such already.
            result = kUnknown;
            installDirMade = true;
            continue;
        }
        std::string sourcePath = path;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            installDirMade = true;
            if (wantFolder ? below(item.path, relative) != NULL : lstrcmpiA(item.path, relative) == 0) {
                if (found != NULL) *found = sourcePath;
                return kPresent;
            }
            continue;
        }
        const char* rest = NULL;
        if (!installDirMade) {
            installDirMade = true;
            rest = relative;
        } else {
            const char* name = item.path + memberNameOffset(item.path);
            if (wantFolder && lstrcmpiA(name, relative) == 0) {
                if (found != NULL) *found = sourcePath;
                return kPresent;
            }
            rest = below(relative, name);
        }
        if (rest != NULL && isFolderAt(sourcePath, rest, wantFolder)) {
            if (found != NULL) {
                char inside[kPathSize];
                *found = copyText(inside, sourcePath.c_str()) && joinPath(inside, rest) ? inside : sourcePath;
            }
            return kPresent;
        }
    }
    return result;
}
