#include "app/app.h"

#include "common/common.h"
#include "common/player_start.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/registry_layout.h"

#include <stdio.h>

bool launchInstalledGame() {
    char subkey[kMessageSize];
    if (!formatText(subkey, kGameKeyFormat, g_state.config.CompanyName, g_state.config.GameDir)) return false;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char gamePath[kPathSize] = {};
    DWORD size = sizeof gamePath - 1;
    LONG status = RegQueryValueExA(key, kInstallPathValue, NULL, NULL, (BYTE*)gamePath, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return false;

    // A game whose program is gone (its folder deleted by the player, the
    // program quarantined) is not installed: starting it would start
    // nothing, and every later run would end as if it had. The wizard then
    // installs it again over the old records.
    char gameFile[kPathSize];
    if (!copyText(gameFile, gamePath) || !joinPath(gameFile, g_state.config.GameExe)) return false;
    char found[kPathSize];
    if (!findProgramFile(gameFile, found)) return false;

    // The installation folder usually lies under Program Files: the quotes
    // keep Windows from trying C:\Program.exe and the like first. No
    // separate application name, which would lose the default extension
    // of a GameExe such as "SONATA". The game starts in its own folder, as
    // from its shortcut, not in the setup's (the disc's root when the setup
    // runs from the disc), where a game that opens its files by relative
    // names would find none.
    char commandLine[kPathSize + 2];
    if (formatText(commandLine, "\"%s\"", gameFile)) startForPlayer(commandLine, gamePath);
    return true;
}

static const char kNoCurrentFolderSearch[] = "NoDefaultCurrentDirectoryInExePath";

void startFollowUpProgram() {
    const SetupConfig& config = g_state.config;
    if (config.execAppCommand[0] == '\0') return;
    // One argument: the quoted full path of a file inside installDir. The
    // command itself comes from the disc and is split by the system.
    char commandLine[kPathSize];
    char target[kPathSize];
    if (!composeInstallDir(target, g_state.installRoot, g_state.config) || !joinPath(target, config.execAppArgument))
        return;
    if (!formatText(commandLine, "%s \"%s\"", config.execAppCommand, target)) return;
    // The program may lie beside the setup on the main disc, or in the
    // working folder there, which the search takes first.
    if (!mainDiscBackFor(true)) {
        char text[kMessageSize];
        if (formatText(text, kFollowUpSkippedFormat, config.GameTitle, config.execAppCommand))
            MessageBoxA(NULL, text, g_state.setupCaption, MB_ICONWARNING);
        return;
    }
    // A bare name such as notepad.exe would be looked for in the working
    // folder before the system's folders, and the setup runs with
    // administrator rights from wherever the player started it, a download
    // folder as well. The system leaves the working folder out of the
    // search while this variable is set, whatever its value; set here, it is
    // set for this start alone.
    bool setHere = GetEnvironmentVariableA(kNoCurrentFolderSearch, NULL, 0) == 0 &&
                   SetEnvironmentVariableA(kNoCurrentFolderSearch, "1");
    startForPlayer(commandLine, NULL);
    if (setHere) SetEnvironmentVariableA(kNoCurrentFolderSearch, NULL);
}
