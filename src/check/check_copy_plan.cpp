#include "check/check.h"

#include "common/common.h"
#include "common/folder_walk.h"
#include "common/folder_names.h"
#include "common/texts.h"
#include "config/config.h"
#include "config/setup_keys.h"
#include "install/embedded_update.h"
#include "install/install.h"

#include <stdio.h>
#include <string.h>

namespace {

std::string bytesText(uint64_t bytes) {
    char text[32];
    snprintf(text, sizeof text, "%llu", (unsigned long long)bytes);
    return text;
}

// What the item holds on the disc with SETUP.INI, as the setup measures a
// type; empty when it is not there.
std::string sizeOnDisc(const CheckRun& run, const char* item) {
    char path[kPathSize];
    if (!copyText(path, run.discRoot.c_str()) || !joinPath(path, item)) return "";
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return "";
    // The size comes in two 32-bit halves. For a folder they do not tell what it contains, so
    // directorySize supplies the figure instead.
    uint64_t bytes = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) directorySize(path, &bytes);
    return " (" + bytesText(bytes) + " bytes)";
}

// The result begins with a blank because callers append it straight after "fails". If the message
// does not fit its buffer the result is empty, and the caller's sentence still ends properly.
std::string copyFailed(int t, const char* item) {
    char message[kMessageSize];
    return formatText(message, kCopyFailedFormat, t, item) ? std::string(" with \"") + message + "\"" : "";
}

// What a folder item brings that the setup's copy of it cannot carry, in
// the order a walk meets it.
struct CopiedNames {
    std::string tooLong;              // the first path below the destination that does not fit
    std::vector<std::string> refused; // names the setup's check of the copy finds wrong, with why
};

std::string folderNameRule(const char* name) {
    FolderNameCheck check = checkFolderName(name);
    switch (check.problem) {
    case kFolderNameFits: return "";
    case kFolderNameCharacter: {
        // Code page 932 gives "?" for a character it cannot write: a name
        // that holds one cannot be told from a name that holds "?" itself.
        if (check.character == '?')
            return "holds \"?\" as the setup reads the name: a character that code page 932 cannot write (such as "
                   "Hangul, or 〜 written as U+301C), or a \"?\", which no file name may hold: the check of the copy "
                   "finds no such file";
        char character[2] = {check.character, '\0'};
        return "holds " +
               ((unsigned char)check.character < 0x20 ? std::string("a control character") : characterText(character)) +
               ", which no file name may hold: no such file can be made at the destination";
    }
    case kFolderNameDevice:
        return std::string("is the device name ") + check.device +
               " (also with an extension, in any case): Windows opens the device, not a file";
    case kFolderNameTrailing:
        return "ends in a dot or a blank, which Windows drops from a name: the file lands under another name";
    case kFolderNameLeaves: break;
    }
    return "is no name a file may have";
}

struct NamesWalk {
    CopiedNames* names;
    // The names met so far in each folder being listed, by depth.
    std::vector<std::vector<std::string>> seen;
};

WalkStep judgeCopiedName(const WalkEntry& entry, void* context) {
    NamesWalk& walked = *(NamesWalk*)context;
    CopiedNames* names = walked.names;
    const char* name = entry.found.cFileName;
    // The walk goes depth first: the folders deeper than this entry are
    // done with, and this entry's own folder may be new.
    walked.seen.resize((size_t)entry.depth);
    std::vector<std::string>& seen = walked.seen.back();
    if (entry.mirrorPath == NULL) {
        if (names->tooLong.empty()) names->tooLong = std::string(entry.mirrorFolder) + "\\" + name;
        return kWalkPast;
    }
    if (entry.path == NULL) return kWalkPast;
    std::string shown = std::string("\"") + entry.path + "\"";
    std::string rule = folderNameRule(name);
    if (!rule.empty()) {
        names->refused.push_back(shown + " " + rule);
    } else if (!standsAsEntry(entry.path, entry.found)) {
        names->refused.push_back(shown +
                                 ", as the setup reads the name in code page 932, is no file on the disc: "
                                 "the name holds a character that code page 932 writes as another (an "
                                 "accented letter as the plain one), so the check of the copy finds the file missing");
        return kWalkPast;
    }
    for (const std::string& other : seen)
        if (lstrcmpiA(other.c_str(), name) == 0) {
            names->refused.push_back(shown + " and \"" + other +
                                     "\" differ only in case: Windows keeps one file of both names, so one "
                                     "overwrites the other");
            break;
        }
    seen.push_back(name);
    return kWalkOn;
}

// Every name below the folder at `source`, each level measured as the copy
// check joins it below `landed`, and judged by the setup's rules: the
// folder-name rule of the destination, and the copy check's own test
// that the name, as the system code page gives it, holds the entry found.
void walkCopiedNames(const char* source, const char* landed, CopiedNames* names) {
    NamesWalk walked = {names, {}};
    FolderWalk walk = {judgeCopiedName, &walked, "*", landed, NULL, false};
    walkFolderTree(source, walk);
}

// The copy of each item as the setup plans it below the default
// destination: a folder after the first without a name to land under, or
// a path too long for the setup's buffers, fails the copy.
void checkPlanOfType(CheckRun& run, int t, const char* key) {
    if (run.installDir.empty()) return;
    for (const PlannedItem& entry : plannedCopy(run, t, run.installDir.c_str())) {
        if (!entry.known) continue;
        const char* item = entry.source.item->path;
        std::string where = std::string(key) + ": \"" + item + "\"";
        switch (entry.outcome) {
        case kCopyPlanNoFolderName:
            fault(run, where +
                           " ends in a backslash: a folder after the first lands in the installation under its "
                           "own name, and this one has none, so the setup's copy of it fails" +
                           copyFailed(t, item));
            break;
        case kCopyPlanTooLong:
            fault(run, where + " would land below the default destination at " + run.installDir + "\\" + item +
                           ", a path longer than the setup's 260-byte buffers take (258 bytes and two NULs): the "
                           "copy fails" +
                           copyFailed(t, item));
            break;
        case kCopyPlanned: {
            if (!entry.plan.isFolder) break;
            CopiedNames names;
            walkCopiedNames(entry.plan.source, entry.plan.landed, &names);
            if (!names.tooLong.empty())
                fault(run, where + " brings " + names.tooLong + " (" + std::to_string(names.tooLong.size()) +
                               " bytes below the default destination), a path longer than the setup's 260-byte "
                               "buffers take (258 bytes and two NULs): the copy fails" +
                               copyFailed(t, item));
            for (const std::string& refused : names.refused)
                fault(run, where + " brings " + refused + ": the copy fails" + copyFailed(t, item));
            break;
        }
        }
    }
}

// The items of the value that the loader never takes: those after a blank
// item or two commas, and those past the 40th.
void checkDroppedItems(CheckRun& run, const char* key) {
    ListTail tail;
    if (!readListTail(key, kSetupKeys[kKeyInstallFiles].size, kMaxInstallItems, &tail) || tail.dropped.empty()) return;
    bool pastLast = tail.taken == kMaxInstallItems;
    int taken = tail.taken;
    std::string dropped;
    for (const std::string& item : tail.dropped)
        dropped += (dropped.empty() ? "\"" : ", \"") + item + "\"" + sizeOnDisc(run, item.c_str());
    if (pastLast)
        warning(run, std::string(key) + " lists more than " + std::to_string(kMaxInstallItems) +
                         " items: the setup takes the first " + std::to_string(kMaxInstallItems) +
                         " and never copies " + dropped + ": the player's installation lacks them");
    else
        warning(run, std::string(key) + " has a blank item (two commas, or a comma and blanks) after its " +
                         std::to_string(taken) + " item(s): the setup's list ends there and never copies " + dropped +
                         ": the player's installation lacks them");
}

void checkListedTwice(CheckRun& run, int t, const char* key) {
    std::vector<PlannedItem> planned = plannedCopy(run, t, kLayoutInstallDir);
    for (size_t i = 0; i < planned.size(); ++i)
        for (size_t k = 0; k < i; ++k) {
            const InstallFileItem& later = *planned[i].source.item;
            const InstallFileItem& earlier = *planned[k].source.item;
            if (later.disc != earlier.disc || lstrcmpiA(later.path, earlier.path) != 0) continue;
            std::string landing = planned[i].known && planned[i].outcome == kCopyPlanned && planned[i].plan.isFolder &&
                                          planned[i].plan.landedRelative[0] != '\0'
                                      ? std::string(": the second copy lands in the folder \"") +
                                            planned[i].plan.landedRelative +
                                            "\" of the installation, a second set of the same files on the player's "
                                            "drive"
                                      : ": the setup copies it a second time";
            warning(run, std::string(key) + ": \"" + later.path + "\" is listed twice (items " + std::to_string(k + 1) +
                             " and " + std::to_string(i + 1) + ")" + landing);
            break;
        }
}

// Where a name relative to installDir must stand for the setup's use of it.
// startsProgram: the name is started as a command, which finds NAME.EXE
// for a name without an extension.
void checkInstalledFile(CheckRun& run, int t, SetupKeyId id, int number, const char* relative, const char* effect,
                        bool startsProgram = false) {
    if (relative[0] == '\0' || keyWasReplaced(run, id, number)) return;
    std::string key = keyName(id, number);
    if (installationHolds(run, t, relative, false) != kAbsent) return;
    const char* lastName = relative + memberNameOffset(relative);
    if (startsProgram && strchr(lastName, '.') == NULL &&
        installationHolds(run, t, (std::string(relative) + ".EXE").c_str(), false) != kAbsent)
        return;
    std::string text = relative;
    // "GAME.EXE -window": the whole text is taken as the file's path.
    for (size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', space + 1))
        if (installationHolds(run, t, text.substr(0, space).c_str(), false) == kPresent) {
            warning(run, key + " \"" + relative + "\" carries arguments after the program \"" + text.substr(0, space) +
                             "\": the setup takes the whole text as a file's name, which type " + std::to_string(t) +
                             "'s installation does not hold: " + effect);
            return;
        }
    warning(run, key + " \"" + relative + "\" is not a file that type " + std::to_string(t) +
                     "'s installation holds there: " + effect);
}

} // namespace

void checkCopyPlan(CheckRun& run, int t) {
    char key[kKeyNameSize];
    setupKeyName(kKeyInstallFiles, t, key);
    checkPlanOfType(run, t, key);
    checkDroppedItems(run, key);
    checkListedTwice(run, t, key);
}

void checkInstalledNames(CheckRun& run) {
    section("Files the installation must hold (GameExe, UninstExe, the shortcuts' targets and icons, ExecApp's file)");
    int before = run.warnings;
    const SetupConfig& config = g_state.config;
    int types = offeredTypeCount(g_state.config);
    for (int t = 0; t < types; ++t) {
        if (keyWasReplaced(run, kKeyInstallFiles, t)) continue;
        checkInstalledFile(run, t, kKeyGameExe, 0, config.GameExe,
                           "the game's Play task, and the setup when the disc is put in again, start a program "
                           "that is not there",
                           true);
        checkInstalledFile(run, t, kKeyUninstExe, 0, config.UninstExe,
                           "the list of installed programs offers an uninstaller that is not there, and the player "
                           "cannot remove the game from it");
        int shortcuts = config.Shortcuts < kMaxShortcuts ? config.Shortcuts : kMaxShortcuts;
        for (int j = 0; j < shortcuts; ++j) {
            const ShortcutSpec& shortcut = config.shortcutSpecs[j];
            if (isWebShortcut(shortcut)) continue;
            checkInstalledFile(run, t, kKeyShortcut, j, shortcut.target, "the Start-menu shortcut leads nowhere");
            checkInstalledFile(run, t, kKeyShortcut, j, shortcut.icon, "the shortcut shows no icon of the game");
        }
        if (config.execAppCommand[0] != '\0')
            checkInstalledFile(run, t, kKeyExecApp, 0, config.execAppArgument,
                               "the follow-up program is handed a file that is not there");
    }
    if (run.warnings == before) say("  every type holds them");
}
