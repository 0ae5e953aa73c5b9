#include "check/check.h"

#include "check/pe_file.h"

#include "archive/archive_reader.h"
#include "common/common.h"
#include "archive/archive_format.h"
#include "common/texts.h"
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

} // namespace

// The update archive of the edition, read by the update step's own code:
// UPDATE.INI is extracted, its items are collected for every type, and each
// member they name is extracted into a scratch folder, which is where a
// member the archive lacks shows.
void checkUpdateArchive(CheckRun& run) {
    section("Update archive (resource UPDATE 102 of the edition)");
    // The resource is looked up in the file's bytes, within them: an
    // edition cut short by an interrupted copy is named as such, and its
    // archive is never read past the file's end. The bytes stay for the
    // checks after this one, which extract members from them.
    static std::string edition;
    if (!readProgramFile(run.setupExe, &edition)) {
        say("  not checked: " + run.setupExe + " cannot be read");
        return;
    }
    PeResourceSpan span;
    std::string reason;
    switch (findPeResource((const uint8_t*)edition.data(), edition.size(), peResourceNamed(RT_UPDATE_ARCHIVE),
                           peResourceNumbered(IDR_UPDATE_ARCHIVE), &span, &reason)) {
    case PeResourceLookup::found: break;
    case PeResourceLookup::missing:
        fault(run, std::string("the edition carries no update archive: the setup would show \"") +
                       kUpdateArchiveMissingText + "\"");
        return;
    case PeResourceLookup::notPe:
        fault(run, "the edition " + run.setupExe + " is no program file: build it again");
        return;
    case PeResourceLookup::damaged:
        fault(run, "the edition " + run.setupExe + " is damaged (" + reason + "): build it again, or copy it again");
        return;
    }
    g_state.updateResource = (const uint8_t*)edition.data() + span.offset;
    g_state.updateResourceSize = (uint32_t)span.size;
    g_state.updateArchive = openArchive(g_state.updateResource, g_state.updateResourceSize);
    if (g_state.updateArchive == NULL) {
        fault(run, std::string("the update archive cannot be opened: the setup would show \"") +
                       kUpdateArchiveUnreadableText + "\"");
        return;
    }
    g_state.updateEntries = g_state.updateArchive + kArchiveHeaderSize;

    char folder[kPathSize];
    if (!scratchFolder(folder) || !copyText(g_state.updateIniPath, folder) ||
        !joinPath(g_state.updateIniPath, "UPDATE.INI") || !extractArchiveMember("UPDATE.INI", g_state.updateIniPath)) {
        for (const std::string& box : takeErrorBoxes()) say("  the setup shows " + box);
        fault(run, std::string("the update archive holds no UPDATE.INI: the setup would show \"") +
                       kUpdateListMissingText + "\" and roll back every installation");
        return;
    }
    checkIniBytes(run, g_state.updateIniPath, "UPDATE.INI", false);
    bool overwriteOnly = overwriteOnlyIsOn();
    say(std::string("  OverwriteOnly is ") + (overwriteOnly ? "on" : "off"));

    // Members per name, with the types that ask for them.
    std::map<std::string, std::string> missingMembers;
    std::set<std::string> leavingItems, unnamableItems;
    int types = loadedTypeCount();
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
                fault(run, "type " + std::to_string(t) +
                               ": an UpdateFile value is too long for a path: the setup "
                               "would show \"" +
                               std::string(kWriteFailedText) + "\" and roll back");
                continue;
            }
            const char* reason = nameLeavesFolder(item.path);
            if (reason != NULL && leavingItems.insert(item.path).second)
                warning(run, std::string("UPDATE.INI item \"") + item.path + "\" " + reason);
            const char* character = characterNoNameHolds(item.path);
            if (character != NULL && unnamableItems.insert(item.path).second)
                warning(run, std::string("UPDATE.INI item \"") + item.path + "\" holds " + characterText(character) +
                                 ", which no file name may hold on Windows: it cannot be written there");
            const char* member = item.path + item.nameOffset;
            std::string prefix = "  type " + std::to_string(t) + ": ";
            // Where the names stay inside the installation, a type that
            // lies on the given discs tells what the installation holds.
            bool knowable = reason == NULL && t < g_state.config.InstallSelects;
            bool isFolder = knowable && installationHolds(run, t, item.path, true) == kPresent;
            if (knowable && overwriteOnly && (isFolder || installationHolds(run, t, item.path, false) == kAbsent)) {
                say(prefix + item.path +
                    (isFolder ? " is a folder in the installation" : " is not in the installation") +
                    " and is not written");
                continue;
            }
            char landing[kPathSize];
            bool placed = composeInstallDir(landing) && joinPath(landing, item.path);
            say(prefix + member + " → " + item.path + (placed ? std::string(" (") + landing + ")" : std::string()));
            if (isFolder && !overwriteOnly)
                fault(run, "type " + std::to_string(t) + ": UPDATE.INI item \"" + std::string(item.path) +
                               "\" is a folder in the installation, so no file can be written there: the setup would "
                               "show \"" +
                               std::string(kWriteFailedText) + "\" and roll back");
            if (knowable && !overwriteOnly && item.nameOffset > 0) {
                std::string folderPart(item.path, item.nameOffset - 1);
                if (installationHolds(run, t, folderPart.c_str(), true) == kAbsent)
                    fault(run, "type " + std::to_string(t) + ": UPDATE.INI item \"" + std::string(item.path) +
                                   "\" goes into the folder \"" + folderPart +
                                   "\", which the installation does not have: the setup would show "
                                   "\"" +
                                   std::string(kWriteFailedText) + "\" and roll back");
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
            if (entry.empty())
                entry = boxes.empty() ? std::string("it cannot be extracted") : "the setup shows " + boxes.back();
            entry += ", type " + std::to_string(t) + " (" + item.path + ")";
        }
    }
    for (const auto& member : missingMembers) {
        std::string mismatch = memberNameMismatch(member.first.c_str());
        fault(run, "UPDATE.INI names the member \"" + member.first + "\", " +
                       (mismatch.empty() ? "which the archive does not give: " + member.second : mismatch));
    }
    DeleteFileA(g_state.updateIniPath);
    RemoveDirectoryA(folder);
}
