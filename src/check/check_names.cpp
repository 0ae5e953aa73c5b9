#include "check/check.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/embedded_update.h"

#include <stdio.h>
#include <string.h>

namespace {

void checkName(CheckRun& run, const char* key, const char* name, const char* effect, bool characters = true) {
    // A replaced value stands in for one that did not load.
    if (keyWasReplaced(run, key)) return;
    const char* reason = nameLeavesFolder(name);
    if (reason != NULL) warning(run, std::string(key) + " \"" + name + "\" " + reason + ": " + effect);
    // An address is no file name; the destination's own names are faults
    // of their own (checkDestination).
    const char* character = characters && strncmp(name, "http://", 7) != 0 ? characterNoNameHolds(name) : NULL;
    if (character != NULL)
        warning(run, std::string(key) + " \"" + name + "\" holds " + characterText(character) +
                         ", which no file name may hold on Windows: no such file can exist there");
}

// Every shortcut must be written, or the setup fails its shortcut step and
// rolls the installation back: a name no file may have, or one in a folder
// below the Start-menu folder, which the setup does not make, cannot be.
void checkShortcutName(CheckRun& run, const char* key, const char* name) {
    if (keyWasReplaced(run, key)) return;
    const std::string consequence = std::string(": the setup fails its shortcut step (\"") + kShortcutsFailedText +
                                    "\") and rolls the installation back";
    const char* character = characterNoNameHolds(name);
    if (character != NULL) {
        fault(run, std::string(key) + " \"" + name + "\" holds " + characterText(character) +
                       ", which no file name may hold on Windows, so the shortcut cannot be written" + consequence);
    } else if (memberNameOffset(name) > 0 && nameLeavesFolder(name) == NULL) {
        fault(run, std::string(key) + " \"" + name +
                       "\" lies in a folder below the Start-menu folder, which the "
                       "setup does not make, so the shortcut cannot be written" +
                       consequence);
    }
}

} // namespace

std::string characterText(const char* character) {
    return character[1] == '\0' ? std::string("\"") + character + "\"" : std::string(character);
}

// The setup joins these names below their folders as the disc asks; it does
// not refuse one that reaches outside (but for CompanyName and GameDir).
void checkNames(CheckRun& run) {
    section("Names that leave their folder or that no file may have");
    const SetupConfig& config = g_state.config;
    int before = run.warnings;
    // CompanyName and GameDir that leave their folder are refused by the
    // setup, and so are faults of the destination (checkDestination).
    checkName(run, "GameExe", config.GameExe, "the game would be started from outside the installation");
    checkName(run, "UninstExe", config.UninstExe, "the uninstall entry would name a program outside the installation");
    char key[32];
    int types = loadedTypeCount();
    for (int t = 0; t < types; ++t) {
        snprintf(key, sizeof key, "InstallFiles%i", t);
        for (int i = 0; i < kMaxInstallItems && config.installTypes[t].items[i].path[0] != '\0'; ++i)
            checkName(run, key, config.installTypes[t].items[i].path, "read from outside the disc's root");
    }
    int shortcuts = config.Shortcuts < kMaxShortcuts ? config.Shortcuts : kMaxShortcuts;
    for (int j = 0; j < shortcuts; ++j) {
        snprintf(key, sizeof key, "Shortcut%i", j);
        const ShortcutSpec& shortcut = config.shortcutSpecs[j];
        checkName(run, key, shortcut.name, "the shortcut would be written outside the Start-menu folder", false);
        checkShortcutName(run, key, shortcut.name);
        checkName(run, key, shortcut.target, "the shortcut would point outside the installation");
        if (shortcut.icon[0] != '\0')
            checkName(run, key, shortcut.icon, "the icon would be taken from outside the installation");
    }
    for (int i = 0; i <= config.lastSetupBmpIndex && i < kMaxSetupBmps; ++i)
        checkName(run, "SetupBmp", config.setupBmps[i], "read from outside the disc's root");
    for (int i = 0; i < kDiscCount; ++i) {
        snprintf(key, sizeof key, "DiskCheckFile%i", i);
        checkName(run, key, config.diskCheckFiles[i], "looked for outside the disc's root");
    }
    for (int i = 0; i < config.additionalUninstallFileCount; ++i)
        checkName(run, "AdditionalUninstallFiles", config.additionalUninstallFiles[i],
                  "the uninstaller would be told to remove a file outside the installation");
    if (config.execAppCommand[0] != '\0')
        checkName(run, "ExecApp", config.execAppArgument,
                  "the follow-up program would open a file outside the installation");
    if (run.warnings == before) say("  none");
}
