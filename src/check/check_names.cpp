#include "check/check.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/embedded_update.h"
#include "install/install.h"

#include <stdio.h>
#include <string.h>

namespace {

void checkName(CheckRun& run, SetupKeyId id, int number, const char* name, const char* effect, bool characters = true) {
    // A replaced value stands in for one that did not load.
    if (keyWasReplaced(run, id, number)) return;
    std::string key = keyName(id, number);
    const char* reason = nameLeavesFolder(name);
    if (reason != NULL) warning(run, key + " \"" + name + "\" " + reason + ": " + effect);
    // An address is no file name; the destination's own names are faults
    // of their own (checkDestination).
    const char* character = characters && !isWebAddress(name) ? characterNoNameHolds(name) : NULL;
    if (character != NULL)
        warning(run, key + " \"" + name + "\" holds " + characterText(character) +
                         ", which no file name may hold on Windows: no such file can exist there");
}

// Every shortcut must be written, or the setup fails its shortcut step and
// rolls the installation back: a name no file may have, or one in a folder
// below the Start-menu folder, which the setup does not make, cannot be.
void checkShortcutName(CheckRun& run, int number, const char* name) {
    if (keyWasReplaced(run, kKeyShortcut, number)) return;
    std::string key = keyName(kKeyShortcut, number);
    const std::string consequence = std::string(": the setup fails its shortcut step (\"") + kShortcutsFailedText +
                                    "\") and rolls the installation back";
    const char* character = characterNoNameHolds(name);
    if (character != NULL) {
        fault(run, key + " \"" + name + "\" holds " + characterText(character) +
                       ", which no file name may hold on Windows, so the shortcut cannot be written" + consequence);
    } else if (memberNameOffset(name) > 0 && nameLeavesFolder(name) == NULL) {
        fault(run, key + " \"" + name +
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
    checkName(run, kKeyGameExe, 0, config.GameExe, "the game would be started from outside the installation");
    checkName(run, kKeyUninstExe, 0, config.UninstExe,
              "the uninstall entry would name a program outside the installation");
    int types = offeredTypeCount(g_state.config);
    for (int t = 0; t < types; ++t) {
        for (int i = 0; i < kMaxInstallItems && config.installTypes[t].items[i].path[0] != '\0'; ++i)
            checkName(run, kKeyInstallFiles, t, config.installTypes[t].items[i].path,
                      "read from outside the disc's root");
    }
    int shortcuts = config.Shortcuts < kMaxShortcuts ? config.Shortcuts : kMaxShortcuts;
    for (int j = 0; j < shortcuts; ++j) {
        const ShortcutSpec& shortcut = config.shortcutSpecs[j];
        checkName(run, kKeyShortcut, j, shortcut.name, "the shortcut would be written outside the Start-menu folder",
                  false);
        checkShortcutName(run, j, shortcut.name);
        checkName(run, kKeyShortcut, j, shortcut.target, "the shortcut would point outside the installation");
        if (shortcut.icon[0] != '\0')
            checkName(run, kKeyShortcut, j, shortcut.icon, "the icon would be taken from outside the installation");
    }
    for (int i = 0; i <= config.lastSetupBmpIndex && i < kMaxSetupBmps; ++i)
        checkName(run, kKeySetupBmp, 0, config.setupBmps[i], "read from outside the disc's root");
    for (int i = 0; i < kDiscCount; ++i)
        checkName(run, kKeyDiskCheckFile, i, config.diskCheckFiles[i], "looked for outside the disc's root");
    for (int i = 0; i < config.additionalUninstallFileCount; ++i)
        checkName(run, kKeyAdditionalUninstallFiles, 0, config.additionalUninstallFiles[i],
                  "the uninstaller would be told to remove a file outside the installation");
    if (config.execAppCommand[0] != '\0')
        checkName(run, kKeyExecApp, 0, config.execAppArgument,
                  "the follow-up program would open a file outside the installation");
    if (run.warnings == before) say("  none");
}
