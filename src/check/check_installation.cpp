#include "check/check.h"

#include "common/common.h"
#include "config/config.h"
#include "install/copy_plan.h"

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

} // namespace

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
        const char* checkFile =
            item.disc >= 0 && item.disc < kDiscCount ? g_state.config.diskCheckFiles[item.disc] : "";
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

std::vector<PlannedItem> plannedCopy(const CheckRun& run, int t, const char* installDir) {
    std::vector<PlannedItem> planned;
    int index = 0;
    for (const ItemSource& source : itemSources(run, t)) {
        PlannedItem entry = {source, false, kCopyPlanTooLong, {}};
        char path[kPathSize];
        // An item on a disc that was not given, or missing and reported as
        // such, cannot be classified: whether it is a file or a folder, and
        // so where it lands, is not known.
        entry.known = source.state != kCheckFileMissing && source.state != kDiscNotGiven &&
                      copyText(path, source.root.c_str()) && joinPath(path, source.item->path) &&
                      GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
        // A fresh installation: installDir stands once the first item is copied.
        if (entry.known)
            entry.outcome =
                planItemCopy(*source.item, index == 0, source.root.c_str(), installDir, index > 0, &entry.plan);
        planned.push_back(entry);
        ++index;
    }
    return planned;
}

Presence installationHolds(const CheckRun& run, int t, const char* relative, bool wantFolder, std::string* found) {
    Presence result = kAbsent;
    // The layout below installDir does not depend on where installDir
    // is; a short one keeps its length out of the answer.
    for (const PlannedItem& entry : plannedCopy(run, t, kLayoutInstallDir)) {
        if (!entry.known || entry.outcome != kCopyPlanned) {
            result = kUnknown;
            continue;
        }
        const CopyPlanItem& plan = entry.plan;
        if (!plan.isFolder) {
            if (wantFolder ? below(plan.landedRelative, relative) != NULL
                           : lstrcmpiA(plan.landedRelative, relative) == 0) {
                if (found != NULL) *found = plan.source;
                return kPresent;
            }
            continue;
        }
        const char* rest = relative;
        if (plan.landedRelative[0] != '\0') {
            if (wantFolder && lstrcmpiA(plan.landedRelative, relative) == 0) {
                if (found != NULL) *found = plan.source;
                return kPresent;
            }
            rest = below(relative, plan.landedRelative);
        }
        if (rest != NULL && isFolderAt(plan.source, rest, wantFolder)) {
            if (found != NULL) {
                char inside[kPathSize];
                *found = copyText(inside, plan.source) && joinPath(inside, rest) ? inside : plan.source;
            }
            return kPresent;
        }
    }
    return result;
}
