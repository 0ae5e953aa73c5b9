#include "check/check.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"
#include "config/setup_keys.h"
#include "install/embedded_update.h"
#include "install/install.h"
#include "wizard/wizard.h"

#include <memory>

namespace {

int shortcutCount() {
    int count = g_state.config.Shortcuts;
    return count < 0 ? 0 : count < kMaxShortcuts ? count : kMaxShortcuts;
}

// Shortcuts that one another overwrite, or whose path in the Start-menu
// folder does not fit.
void checkShortcutNames(CheckRun& run) {
    const SetupConfig& config = g_state.config;
    for (int j = 0; j < shortcutCount(); ++j) {
        if (keyWasReplaced(run, kKeyShortcut, j)) continue;
        const char* name = config.shortcutSpecs[j].name;
        for (int k = 0; k < j; ++k)
            if (lstrcmpiA(config.shortcutSpecs[k].name, name) == 0 && !keyWasReplaced(run, kKeyShortcut, k)) {
                warning(run, keyName(kKeyShortcut, j) + " has the name \"" + name + "\" of " +
                                 keyName(kKeyShortcut, k) +
                                 ": the setup writes it over that shortcut, so the Start-menu folder holds only the "
                                 "later one, leading to \"" +
                                 config.shortcutSpecs[j].target + "\"");
                break;
            }
    }
    if (keyWasReplaced(run, kKeyGameDir) || !readProgramsFolder()) return;
    char folder[kPathSize];
    bool folderFits = composeStartMenuFolder(folder);
    int made = 0, counted = 0;
    for (int j = 0; j < shortcutCount(); ++j) {
        if (keyWasReplaced(run, kKeyShortcut, j)) continue;
        ++counted;
        char link[kPathSize];
        if (folderFits && composeShortcutPath(folder, config.shortcutSpecs[j], link)) ++made;
    }
    // A shortcut that cannot be written fails the installation.
    if (counted > 0 && made < counted)
        fault(run,
              std::string("below this machine's Start-menu folder ") + g_state.programsFolder + ", " +
                  (made == 0 ? "no shortcut fits" : std::to_string(counted - made) + " of the shortcuts do not fit") +
                  " a path of the setup's 260-byte buffers with GameDir (" + std::to_string(lstrlenA(config.GameDir)) +
                  " bytes): the setup fails its shortcut step (\"" + kShortcutsFailedText +
                  "\") and rolls the installation back (a player's folder "
                  "with a longer user name fits fewer)");
}

// The loader takes "C:" at the start of a list item for a disc prefix.
void checkExecAppDrive(CheckRun& run) {
    if (keyWasReplaced(run, kKeyExecApp) || g_state.config.execAppCommand[0] == '\0') return;
    char value[kPathSize];
    if (!readIniString(kSetupSection, kSetupKeys[kKeyExecApp].name, value, sizeof value, g_state.setupIniPath)) return;
    const char* p = value;
    while (*p == ' ') ++p;
    bool letter = (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z');
    if (letter && p[1] == ':')
        warning(run, keyName(kKeyExecApp) + " \"" + value + "\" begins with a drive letter: the setup takes \"" +
                         std::string(p, 2) + "\" for a disc prefix, as in an item list, and starts \"" +
                         g_state.config.execAppCommand + "\" instead");
}

// A given size against what the setup measures for the type when none is
// given: the wizard shows the given one, and the free-space check asks for it.
void checkGivenSizes(CheckRun& run) {
    // Measured in a copy of the configuration whose given sizes are taken
    // out, as the setup measures a type without one.
    std::unique_ptr<SetupConfig> config(new SetupConfig(g_state.config));
    int types = offeredTypeCount(*config);
    uint64_t given[kMaxInstallTypes] = {};
    bool anyGiven = false;
    for (int t = 0; t < types; ++t) {
        InstallType& type = config->installTypes[t];
        if (type.multiDisc || type.size == 0 || keyWasReplaced(run, kKeyInstallSize, t) ||
            keyWasReplaced(run, kKeyInstallFiles, t))
            continue;
        given[t] = type.size;
        type.size = 0;
        anyGiven = true;
    }
    if (!anyGiven) return;
    bool measured = measureInstallSizes(*config, g_state.sourceRoot);
    takeErrorBoxes();
    for (int t = 0; t < types; ++t) {
        if (given[t] == 0) continue;
        InstallType& type = config->installTypes[t];
        uint64_t items = type.size;
        char measuredLabel[kMessageSize] = "", givenLabel[kMessageSize] = "";
        formatTypeLabel(type, measuredLabel);
        type.size = given[t];
        formatTypeLabel(type, givenLabel);
        // Far: ten times less or more. Some room beyond the files (for
        // saved games, say) is the engineer's to give.
        if (!measured || items == 0 || (given[t] >= items / 10 && given[t] / 10 <= items)) continue;
        warning(run, keyName(kKeyInstallSize, t) + "=" + std::to_string(given[t]) + " is far from what type " +
                         std::to_string(t) + "'s items measure, " + std::to_string(items) +
                         " bytes: the wizard shows \"" + givenLabel + "\" in place of \"" + measuredLabel +
                         "\", and the free-space check asks the destination for " + std::to_string(given[t]) +
                         " bytes");
    }
}

// A disc that carries another disc's check file is taken for that disc
// when it is in the drive, and that disc's items are looked for on it.
void checkForeignCheckFiles(CheckRun& run) {
    std::vector<std::pair<int, std::string>> discs = {{0, run.discRoot}};
    for (const ExtraDisc& extra : run.extraDiscs)
        if (extra.number != 0) discs.push_back({extra.number, extra.root});
    for (const auto& disc : discs)
        for (int n = 0; n < kDiscCount; ++n) {
            const char* checkFile = g_state.config.diskCheckFiles[n];
            if (n == disc.first || checkFile[0] == '\0') continue;
            char path[kPathSize];
            if (!copyText(path, disc.second.c_str()) || !joinPath(path, checkFile) ||
                GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
                continue;
            bool ownToo = false;
            const char* ownFile = g_state.config.diskCheckFiles[disc.first];
            char own[kPathSize];
            if (ownFile[0] != '\0' && copyText(own, disc.second.c_str()) && joinPath(own, ownFile))
                ownToo = GetFileAttributesA(own) != INVALID_FILE_ATTRIBUTES;
            warning(run, "disc " + std::to_string(disc.first) + " carries the check file " +
                             keyName(kKeyDiskCheckFile, n) + " \"" + checkFile + "\" of disc " + std::to_string(n) +
                             (ownToo ? std::string(" beside its own") : std::string()) + ": with disc " +
                             std::to_string(disc.first) + " in the drive, the setup takes it for disc " +
                             std::to_string(n) + " without asking and looks for disc " + std::to_string(n) +
                             "'s items on it");
        }
}

} // namespace

void checkPlayerHarms(CheckRun& run) {
    section("What the player would get otherwise than the disc means");
    int before = run.warnings;
    checkShortcutNames(run);
    checkExecAppDrive(run);
    checkGivenSizes(run);
    checkForeignCheckFiles(run);
    if (run.warnings == before) say("  nothing");
}
