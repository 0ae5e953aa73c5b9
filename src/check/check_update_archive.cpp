#include "check/check.h"

#include "check/pe_file.h"

#include "archive/archive_reader.h"
#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/embedded_update.h"
#include "resource_ids.h"

#include <map>
#include <set>

namespace {

// A scratch folder in the temporary folder for the extracted members.
bool scratchFolder(char (&folder)[kPathSize]) {
    // A return of sizeof folder or more is the size needed, with no path written, so it counts as
    // failure just as 0 does.
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder || !joinPath(folder, "CHECKDISC.UPD")) return false;
    // The result is not looked at, since a folder left by an earlier run serves as well.
    CreateDirectoryA(folder, NULL);
    return true;
}

// What the checks of the items share: the run, the setting, where the
// members are extracted, and what was found so far across the types.
struct ItemCheck {
    CheckRun& run;
    bool overwriteOnly;
    const char* folder;
    // Members per name, with the types that ask for them.
    std::map<std::string, std::string> missingMembers;
    std::set<std::string> leavingItems, unnamableItems;
};

// The edition's update archive, opened from the edition's bytes, which stay
// in the run for the checks after this one. False after the fault that
// keeps the setup from opening it.
bool openEditionArchive(CheckRun& run) {
    // The resource is looked up in the file's bytes, within them: an
    // edition cut short by an interrupted copy is named as such, and its
    // archive is never read past the file's end.
    if (!readEdition(run)) {
        say("  not checked: " + run.setupExe + " cannot be read");
        return false;
    }
    PeResourceSpan span;
    std::string reason;
    switch (findPeResource((const uint8_t*)run.editionBytes.data(), run.editionBytes.size(),
                           peResourceNamed(RT_UPDATE_ARCHIVE), peResourceNumbered(IDR_UPDATE_ARCHIVE), &span,
                           &reason)) {
    case PeResourceLookup::found: break;
    case PeResourceLookup::missing:
        fault(run, std::string("the edition carries no update archive: the setup would show \"") +
                       kUpdateArchiveMissingText + "\"");
        return false;
    case PeResourceLookup::notPe:
        fault(run, "the edition " + run.setupExe + " is no program file: build it again");
        return false;
    case PeResourceLookup::damaged:
        fault(run, "the edition " + run.setupExe + " is damaged (" + reason + "): build it again, or copy it again");
        return false;
    }
    if (!openUpdateArchive((const uint8_t*)run.editionBytes.data() + span.offset, (uint32_t)span.size,
                           &run.updateArchive)) {
        fault(run, std::string("the update archive cannot be opened: the setup would show \"") +
                       kUpdateArchiveUnreadableText + "\"");
        return false;
    }
    return true;
}

// A value too long for a path: whether the type's run would fail on it.
void checkTooLongItem(ItemCheck& check, int type) {
    // Such a value names no file of an installation, which is all that
    // OverwriteOnly writes to.
    if (check.overwriteOnly) {
        say("  type " + std::to_string(type) + ": an UpdateFile value too long for a path is not written");
        return;
    }
    fault(check.run, "type " + std::to_string(type) +
                         ": an UpdateFile value is too long for a path: the setup "
                         "would show \"" +
                         std::string(kWriteFailedText) + "\" and roll back");
}

// Names that lead out of the installation or that no file may have; each
// item is named once, whichever types list it.
void checkItemName(ItemCheck& check, const UpdateItem& item, const char* leaving) {
    if (leaving != NULL && check.leavingItems.insert(item.path).second)
        warning(check.run, std::string("UPDATE.INI item \"") + item.path + "\" " + leaving);
    const char* character = characterNoNameHolds(item.path);
    if (character != NULL && check.unnamableItems.insert(item.path).second)
        warning(check.run, std::string("UPDATE.INI item \"") + item.path + "\" holds " + characterText(character) +
                               ", which no file name may hold on Windows: it cannot be written there");
}

// Where the item lands, and whether the installation lets it be written
// there. False when OverwriteOnly leaves it unwritten.
bool checkItemLanding(ItemCheck& check, int type, const UpdateItem& item, bool knowable) {
    CheckRun& run = check.run;
    const char* member = item.path + item.nameOffset;
    std::string prefix = "  type " + std::to_string(type) + ": ";
    bool isFolder = knowable && installationHolds(run, type, item.path, true) == kPresent;
    if (knowable && check.overwriteOnly && (isFolder || installationHolds(run, type, item.path, false) == kAbsent)) {
        say(prefix + item.path + (isFolder ? " is a folder in the installation" : " is not in the installation") +
            " and is not written");
        return false;
    }
    char landing[kPathSize];
    bool placed = composeInstallDir(landing, run.installRoot.c_str(), g_state.config) && joinPath(landing, item.path);
    say(prefix + member + " → " + item.path + (placed ? std::string(" (") + landing + ")" : std::string()));
    if (isFolder && !check.overwriteOnly)
        fault(run, "type " + std::to_string(type) + ": UPDATE.INI item \"" + std::string(item.path) +
                       "\" is a folder in the installation, so no file can be written there: the setup would "
                       "show \"" +
                       std::string(kWriteFailedText) + "\" and roll back");
    if (knowable && !check.overwriteOnly && item.nameOffset > 0) {
        std::string folderPart(item.path, item.nameOffset - 1);
        if (installationHolds(run, type, folderPart.c_str(), true) == kAbsent)
            fault(run, "type " + std::to_string(type) + ": UPDATE.INI item \"" + std::string(item.path) +
                           "\" goes into the folder \"" + folderPart +
                           "\", which the installation does not have: the setup would show "
                           "\"" +
                           std::string(kWriteFailedText) + "\" and roll back");
    }
    return true;
}

// The item's member extracted into the scratch folder, where a member the
// archive lacks shows; it is noted with the type that asks for it.
void extractItemMember(ItemCheck& check, int type, const UpdateItem& item) {
    const char* member = item.path + item.nameOffset;
    char destination[kPathSize];
    bool extracted = copyText(destination, check.folder) && joinPath(destination, member) &&
                     extractArchiveMember(check.run.updateArchive, member, destination);
    std::vector<std::string> boxes = takeErrorBoxes();
    if (extracted) {
        DeleteFileA(destination);
        return;
    }
    std::string& entry = check.missingMembers[member];
    if (entry.empty())
        entry = boxes.empty() ? std::string("it cannot be extracted") : "the setup shows " + boxes.back();
    entry += ", type " + std::to_string(type) + " (" + item.path + ")";
}

void checkUpdateItem(ItemCheck& check, int type, const UpdateItem& item) {
    if (item.nameOffset == kUpdateItemTooLong) {
        checkTooLongItem(check, type);
        return;
    }
    const char* leaving = nameLeavesFolder(item.path);
    checkItemName(check, item, leaving);
    // Where the names stay inside the installation, a type that lies on
    // the given discs tells what the installation holds.
    bool knowable = leaving == NULL && type < g_state.config.InstallSelects;
    if (checkItemLanding(check, type, item, knowable)) extractItemMember(check, type, item);
}

void reportMissingMembers(const ItemCheck& check) {
    for (const auto& member : check.missingMembers) {
        std::string mismatch = memberNameMismatch(check.run, member.first.c_str());
        fault(check.run, "UPDATE.INI names the member \"" + member.first + "\", " +
                             (mismatch.empty() ? "which the archive does not give: " + member.second : mismatch));
    }
}

} // namespace

// The update archive of the edition, read by the update step's own code:
// UPDATE.INI is extracted, its items are collected for every type, and each
// member they name is extracted into a scratch folder, which is where a
// member the archive lacks shows.
void checkUpdateArchive(CheckRun& run) {
    section("Update archive (resource UPDATE 102 of the edition)");
    if (!openEditionArchive(run)) return;
    char folder[kPathSize];
    char iniPath[kPathSize];
    if (!scratchFolder(folder) || !extractUpdateIni(run.updateArchive, folder, iniPath)) {
        for (const std::string& box : takeErrorBoxes()) say("  the setup shows " + box);
        fault(run, std::string("the update archive holds no UPDATE.INI: the setup would show \"") +
                       kUpdateListMissingText + "\" and roll back every installation");
        return;
    }
    checkIniBytes(run, iniPath, "UPDATE.INI", false);
    ItemCheck check = {run, overwriteOnlyIsOn(iniPath), folder, {}, {}, {}};
    say(std::string("  OverwriteOnly is ") + (check.overwriteOnly ? "on" : "off"));
    int types = offeredTypeCount(g_state.config);
    if (types < 1) types = 1;
    for (int t = 0; t < types; ++t) {
        UpdateItem items[kMaxUpdateItems];
        int32_t count = collectUpdateItems(iniPath, t, items);
        say("  type " + std::to_string(t) + ": " + std::to_string(count) + " corrected file(s)");
        for (int i = 0; i < count; ++i) checkUpdateItem(check, t, items[i]);
    }
    reportMissingMembers(check);
    DeleteFileA(iniPath);
    RemoveDirectoryA(folder);
}
