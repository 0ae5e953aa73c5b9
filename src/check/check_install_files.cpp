#include "check/check.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"
#include "wizard/wizard.h"

#include <stdio.h>

namespace {

// The largest volume Windows formats (NTFS with 2 MiB clusters): a type
// that needs more fits no destination the player can choose.
const uint64_t kLargestVolume = (uint64_t)1 << 53;

// Files and folders both count. `full` is set as soon as the path is built, so a caller can quote
// it for a missing item too; if building fails, it keeps its old value.
bool exists(const std::string& root, const char* relative, std::string* full) {
    char path[kPathSize];
    if (!copyText(path, root.c_str()) || !joinPath(path, relative)) return false;
    *full = path;
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

std::string listHeading(int types) {
    std::string first = keyName(kKeyInstallFiles, 0);
    if (types <= 1) return first;
    if (types == 2) return first + " and 1";
    return first + " to " + std::to_string(types - 1);
}

// Adds disc to reported; true when it was not there before.
bool noteReported(std::vector<int>& reported, int disc) {
    for (int seen : reported)
        if (seen == disc) return false;
    reported.push_back(disc);
    return true;
}

void reportDisc(CheckRun& run, const ItemSource& source, std::vector<int>& reported) {
    int number = source.item->disc;
    if (!noteReported(reported, number)) return;
    const char* checkFile = g_state.config.diskCheckFiles[number];
    std::string full;
    exists(source.root, checkFile, &full);
    if (source.state == kCheckFileMissing)
        fault(run, "disc " + std::to_string(number) + ": its check file " + keyName(kKeyDiskCheckFile, number) + " \"" +
                       checkFile + "\" is missing (" + full + "): the setup would ask for this disc again and again");
    else
        say("  disc " + std::to_string(number) + " is another disc (its check file \"" + checkFile +
            "\" is not on this one): its items are not checked; give its folder as " + std::to_string(number) +
            "=FOLDER");
}

// Only a size given in the file can be this large: a measured one is the
// sum of files on a disc.
void checkSizeFits(CheckRun& run, int t) {
    const InstallType& type = g_state.config.installTypes[t];
    if (type.size <= kLargestVolume) return;
    char bytes[32];
    snprintf(bytes, sizeof bytes, "%llu", (unsigned long long)type.size);
    fault(run, keyName(kKeyInstallSize, t) + "=" + bytes +
                   " is more than any drive holds (8 PiB, the largest volume Windows makes): the setup would refuse "
                   "every destination with \"" +
                   kDiskFullText + "\"");
}

// What the check of the listed items found, for the measurement after it.
struct ListedItems {
    bool listReplaced = false;          // a list did not load, and was not checked
    bool singleDiscItemMissing = false; // the measurement stops at it
};

// One item of the type's list on the disc it is read from. False when it
// is missing.
bool checkListedItem(CheckRun& run, const std::string& key, const ItemSource& source) {
    const InstallFileItem& item = *source.item;
    std::string full;
    bool found = exists(source.root, item.path, &full);
    std::string disc = std::to_string(item.disc);
    std::string unasked = source.state == kReadWithoutAsking
                              ? ": disc " + disc + " has no " + keyName(kKeyDiskCheckFile, item.disc) +
                                    ", so the setup never asks for it and reads the item from the disc in "
                                    "the drive"
                              : "";
    if (found) {
        if (!unasked.empty())
            warning(run, key + ": \"" + item.path + "\" (disc " + disc + ") is read from " + full +
                             ", not from the folder given for disc " + disc + unasked);
        return true;
    }
    fault(run, key + ": \"" + item.path + "\" (disc " + disc + ") is missing: " + full + unasked);
    return false;
}

// The items of type `t` on their discs, then the setup's plan of its copy.
void checkTypeItems(CheckRun& run, int t, std::vector<int>& reportedDiscs, ListedItems* listed) {
    std::string key = keyName(kKeyInstallFiles, t);
    const InstallType& type = g_state.config.installTypes[t];
    if (keyWasReplaced(run, kKeyInstallFiles, t)) {
        listed->listReplaced = true;
        say("  " + key + ": not checked (its value did not load)");
        return;
    }
    int missing = 0, checked = 0;
    for (const ItemSource& source : itemSources(run, t)) {
        if (source.state == kCheckFileMissing || source.state == kDiscNotGiven) {
            reportDisc(run, source, reportedDiscs);
            continue;
        }
        ++checked;
        if (checkListedItem(run, key, source)) continue;
        ++missing;
        if (!type.multiDisc) listed->singleDiscItemMissing = true;
    }
    say("  " + key + ": " + std::to_string(checked) + " item(s) checked, " + std::to_string(missing) + " missing" +
        (type.multiDisc ? " (a type of several discs)" : ""));
    checkCopyPlan(run, t);
}

// A disc whose check file is given but that no item lies on is never
// asked for: most likely an item lacks its prefix.
void checkUnusedCheckFiles(CheckRun& run, int types) {
    const SetupConfig& config = g_state.config;
    for (int disc = 0; disc < kDiscCount; ++disc) {
        if (config.diskCheckFiles[disc][0] == '\0') continue;
        bool used = false;
        for (int t = 0; t < types; ++t)
            for (int i = 0; i < kMaxInstallItems && config.installTypes[t].items[i].path[0] != '\0'; ++i)
                used = used || config.installTypes[t].items[i].disc == disc;
        if (!used)
            warning(run, keyName(kKeyDiskCheckFile, disc) + " \"" + config.diskCheckFiles[disc] +
                             "\" names a check file of disc " + std::to_string(disc) +
                             ", but no item lies on that disc: the setup never looks for it");
    }
}

// The sizes as the setup's own measurement gives them. It stops at the
// first missing item with the box the setup would show before the wizard.
// It looks in the disc with SETUP.INI whatever folder was given for disc
// 0, so it can stop where the check of the items found every item.
void checkMeasuredSizes(CheckRun& run, int types, bool singleDiscItemMissing) {
    bool measured = measureInstallSizes(g_state.config, g_state.sourceRoot);
    std::vector<std::string> boxes = takeErrorBoxes();
    if (boxes.empty() && !measured) boxes.push_back("no box");
    for (const std::string& box : boxes) {
        if (singleDiscItemMissing)
            say("  the setup shows " + box + " and ends");
        else
            fault(run, "the setup shows " + box + " and ends");
    }
    if (!measured || singleDiscItemMissing) {
        say("  not measured: the setup stops at a missing item before the wizard opens");
        for (int t = 0; t < types; ++t) checkSizeFits(run, t);
        return;
    }
    for (int t = 0; t < types; ++t) {
        const InstallType& type = g_state.config.installTypes[t];
        char label[kMessageSize];
        if (formatTypeLabel(type, label)) say("  " + std::to_string(t) + ": " + label);
        checkSizeFits(run, t);
        if (type.multiDisc && type.size == 0)
            warning(run, "type " + std::to_string(t) + " lies on several discs and has no " +
                             keyName(kKeyInstallSize, t) +
                             ": the wizard shows its size as 0 and the free space is never short for it");
    }
}

} // namespace

void checkInstallFiles(CheckRun& run) {
    int types = offeredTypeCount(g_state.config);
    section("Listed files and folders (" + listHeading(types) + "), per disc");
    std::vector<int> reportedDiscs;
    ListedItems listed;
    for (int t = 0; t < types; ++t) checkTypeItems(run, t, reportedDiscs, &listed);
    if (!listed.listReplaced) checkUnusedCheckFiles(run, types);

    section("Sizes per installation type, as the wizard shows them");
    if (listed.listReplaced) {
        say("  not measured: a list of files did not load");
        return;
    }
    checkMeasuredSizes(run, types, listed.singleDiscItemMissing);
}
