#include "check/check.h"

#include "common/common.h"
#include "config/config.h"
#include "wizard/wizard.h"

#include <stdio.h>

namespace {

bool exists(const std::string& root, const char* relative, std::string* full) {
    char path[kPathSize];
    if (!copyText(path, root.c_str()) || !joinPath(path, relative)) return false;
    *full = path;
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Where the items of disc `number` are read from and whether they can be
// checked there. The setup copies an item from whatever disc is in the
// drive once that disc's check file is found (or at once when the disc has
// none), so the disc with SETUP.INI serves every disc number whose check
// file it carries or that has none.
struct DiscPlace {
    std::string root;
    bool checkable;
};

DiscPlace placeOfDisc(CheckRun& run, int number, std::vector<int>& reported) {
    const char* checkFile = g_state.config.diskCheckFiles[number];
    std::string root = run.discRoot;
    bool given = false;
    for (const ExtraDisc& extra : run.extraDiscs)
        if (extra.number == number) {
            root = extra.root;
            given = true;
        }
    if (checkFile[0] == '\0') return {root, true};
    std::string full;
    if (exists(root, checkFile, &full)) return {root, true};
    bool first = true;
    for (int seen : reported) first = first && seen != number;
    if (first) reported.push_back(number);
    if (given || number == 0) {
        if (first)
            fault(run, "disc " + std::to_string(number) + ": its check file DiskCheckFile" + std::to_string(number) +
                           " \"" + checkFile + "\" is missing (" + full +
                           "): the setup would ask for this disc again and again");
        return {root, false};
    }
    if (first)
        say("  disc " + std::to_string(number) + " is another disc (its check file \"" + checkFile +
            "\" is not on this one): its items are not checked; give its folder as " + std::to_string(number) +
            "=FOLDER");
    return {root, false};
}

}  // namespace

void checkInstallFiles(CheckRun& run) {
    section("Listed files and folders (InstallFiles0 to 2), per disc");
    SetupConfig& config = g_state.config;
    int types = loadedTypeCount();
    std::vector<int> reportedDiscs;
    bool singleDiscItemMissing = false;
    bool listReplaced = false;
    for (int t = 0; t < types; ++t) {
        char key[32];
        snprintf(key, sizeof key, "InstallFiles%i", t);
        const InstallType& type = config.installTypes[t];
        if (keyWasReplaced(run, key)) {
            listReplaced = true;
            say(std::string("  ") + key + ": not checked (its value did not load)");
            continue;
        }
        int missing = 0, checked = 0;
        for (int i = 0; i < kMaxInstallItems && type.items[i].path[0] != '\0'; ++i) {
            const InstallFileItem& item = type.items[i];
            DiscPlace place = placeOfDisc(run, item.disc, reportedDiscs);
            if (!place.checkable) continue;
            ++checked;
            std::string full;
            if (exists(place.root, item.path, &full)) continue;
            ++missing;
            if (!type.multiDisc) singleDiscItemMissing = true;
            fault(run, std::string(key) + ": \"" + item.path + "\" (disc " + std::to_string(item.disc) +
                           ") is missing: " + full);
        }
        say(std::string("  ") + key + ": " + std::to_string(checked) + " item(s) checked, " +
            std::to_string(missing) + " missing" + (type.multiDisc ? " (a type of several discs)" : ""));
    }

    section("Sizes per installation type, as the wizard shows them");
    if (listReplaced) {
        say("  not measured: a list of files did not load");
        return;
    }
    // The measurement is the setup's own; it stops at the first missing
    // item with the box the setup would show before the wizard. It looks
    // in the disc with SETUP.INI whatever folder was given for disc 0, so
    // it can stop where the check above found every item.
    bool measured = measureInstallSizes();
    std::vector<std::string> boxes = takeErrorBoxes();
    if (boxes.empty() && !measured) boxes.push_back("no box");
    for (const std::string& box : boxes) {
        if (singleDiscItemMissing) say("  the setup shows " + box + " and ends");
        else fault(run, "the setup shows " + box + " and ends");
    }
    if (!measured || singleDiscItemMissing) {
        say("  not measured: the setup stops at a missing item before the wizard opens");
        return;
    }
    for (int t = 0; t < types; ++t) {
        const InstallType& type = config.installTypes[t];
        char label[kMessageSize];
        if (formatTypeLabel(type, label)) say("  " + std::to_string(t) + ": " + label);
        if (type.multiDisc && type.size == 0)
            warning(run, "type " + std::to_string(t) +
                             " lies on several discs and has no InstallSize" + std::to_string(t) +
                             ": the wizard shows its size as 0 and the free space is never short for it");
    }
}
