#include "check/check.h"

#include "archive/archive_reader.h"
#include "common/common.h"
#include "config/config.h"
#include "install/embedded_update.h"
#include "resource_ids.h"

#include <map>
#include <set>

namespace {

// A scratch folder in the temporary folder for the extracted members.
bool scratchFolder(char (&folder)[kPathSize]) {
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder || !joinPath(folder, "CHECKDISC.UPD")) return false;
    CreateDirectoryA(folder, NULL);
    return true;
}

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

enum Presence { kAbsent, kPresent, kUnknown };

// Whether a fresh installation of type `t` holds `relative` (a folder or a
// file), as the shell copies the items: a folder copied while the
// installation folder does not exist yet becomes that folder, later folders
// land in it under their own names, a file goes to its own path.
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

}  // namespace

// The update archive of the edition, read by the update step's own code:
// UPDATE.INI is extracted, its items are collected for every type, and each
// member they name is extracted into a scratch folder, which is where a
// member the archive lacks shows.
void checkUpdateArchive(CheckRun& run) {
    section("Update archive (resource UPDATE 102 of the edition)");
    HMODULE edition = LoadLibraryExA(run.setupExe.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (edition == NULL) {
        say("  not checked: " + run.setupExe + " cannot be opened");
        return;
    }
    g_state.updateResource = loadResourceBytes(edition, MAKEINTRESOURCEA(IDR_UPDATE_ARCHIVE), RT_UPDATE_ARCHIVE,
                                               &g_state.updateResourceSize);
    if (g_state.updateResource == NULL) {
        fault(run, "the edition carries no update archive: the setup would show \"UPDATE.ZR4 not found\"");
        return;
    }
    g_state.updateArchive = openArchive(g_state.updateResource, g_state.updateResourceSize);
    if (g_state.updateArchive == NULL) {
        fault(run, "the update archive cannot be opened: the setup would show \"RESOURCE READ ERROR\"");
        return;
    }
    g_state.updateEntries = g_state.updateArchive + 16;

    char folder[kPathSize];
    if (!scratchFolder(folder) || !copyText(g_state.updateIniPath, folder) ||
        !joinPath(g_state.updateIniPath, "UPDATE.INI") || !extractArchiveMember("UPDATE.INI", g_state.updateIniPath)) {
        for (const std::string& box : takeErrorBoxes()) say("  the setup shows " + box);
        fault(run, "the update archive holds no UPDATE.INI: the setup would show \"UPDATE.INI not found at "
                   "UPDATE.ZR4\" and roll back every installation");
        return;
    }
    bool overwriteOnly = overwriteOnlyIsOn();
    say(std::string("  OverwriteOnly is ") + (overwriteOnly ? "on" : "off"));

    // Members per name, with the types that ask for them.
    std::map<std::string, std::string> missingMembers;
    std::set<std::string> leavingItems;
    int types = g_state.config.InstallSelects < kMaxInstallTypes ? g_state.config.InstallSelects : kMaxInstallTypes;
    if (types < 1) types = 1;
    for (int t = 0; t < types; ++t) {
        g_state.selectedType = t;
        collectUpdateItems();
        say("  type " + std::to_string(t) + ": " + std::to_string(g_state.updateItemCount) + " corrected file(s)");
        for (int i = 0; i < g_state.updateItemCount; ++i) {
            const UpdateItem& item = g_state.updateItems[i];
            if (item.nameOffset == kUpdateItemTooLong) {
                // Such a value names no file of an installation, which is
                // all that OverwriteOnly writes to.
                if (overwriteOnly) {
                    say("  type " + std::to_string(t) + ": an UpdateFile value too long for a path is not written");
                    continue;
                }
                fault(run, "type " + std::to_string(t) + ": an UpdateFile value is too long for a path: the setup "
                           "would show \"ファイルの書き込みに失敗しました\" and roll back");
                continue;
            }
            const char* reason = nameLeavesFolder(item.path);
            if (reason != NULL && leavingItems.insert(item.path).second) warning(run, std::string("UPDATE.INI item \"") + item.path + "\" " + reason);
            const char* member = item.path + item.nameOffset;
            // Where the names stay inside the installation, a type that
            // lies on the given discs tells what the installation holds.
            bool knowable = reason == NULL && t < g_state.config.InstallSelects;
            if (knowable && overwriteOnly &&
                installationHolds(run, t, item.path, false) == kAbsent) {
                say("  type " + std::to_string(t) + ": " + item.path + " is not in the installation and is not written");
                continue;
            }
            if (knowable && !overwriteOnly && item.nameOffset > 0) {
                std::string folderPart(item.path, item.nameOffset - 1);
                if (installationHolds(run, t, folderPart.c_str(), true) == kAbsent)
                    fault(run, "type " + std::to_string(t) + ": UPDATE.INI item \"" + std::string(item.path) +
                                   "\" goes into the folder \"" + folderPart +
                                   "\", which the installation does not have: the setup would show "
                                   "\"ファイルの書き込みに失敗しました\" and roll back");
            }
            char destination[kPathSize];
            bool extracted = copyText(destination, folder) && joinPath(destination, member) &&
                             extractArchiveMember(member, destination);
            std::vector<std::string> boxes = takeErrorBoxes();
            if (extracted) {
                DeleteFileA(destination);
                continue;
            }
            std::string& entry = missingMembers[member];
            if (entry.empty()) entry = boxes.empty() ? std::string("it cannot be extracted") : "the setup shows " + boxes.back();
            entry += ", type " + std::to_string(t) + " (" + item.path + ")";
        }
    }
    for (const auto& member : missingMembers)
        fault(run, "UPDATE.INI names the member \"" + member.first + "\", which the archive does not give: " +
                       member.second);
    DeleteFileA(g_state.updateIniPath);
    RemoveDirectoryA(folder);
}
