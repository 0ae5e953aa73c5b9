#include "check/check.h"

#include "common/common.h"
#include "config/config.h"
#include "install/install.h"

// The installation folder is the folder the player chooses joined with
// CompanyName and GameDir; the setup refuses a destination whose path
// would not fit, and the two names must be names a folder can have.
void checkDestination(CheckRun& run) {
    section("Destination (CompanyName\\GameDir below the folder the player chooses)");
    const SetupConfig& config = g_state.config;
    const char* keys[] = {"CompanyName", "GameDir"};
    const char* names[] = {config.CompanyName, config.GameDir};
    for (int i = 0; i < 2; ++i) {
        // A replaced value stands in for one that did not load.
        const char* character = keyWasReplaced(run, keys[i]) ? NULL : characterNoNameHolds(names[i]);
        if (character != NULL)
            fault(run, std::string(keys[i]) + " \"" + names[i] + "\" holds " + characterText(character) + ", which no folder name may hold: the installation folder cannot be made (on Windows the "
                           "copy fails; under Wine it reports success and copies nothing)");
    }
    char installDir[kPathSize];
    copyText(g_state.installRoot, "C:\\");
    if (!composeInstallDir(installDir)) {
        fault(run, "CompanyName and GameDir (" + std::to_string(lstrlenA(config.CompanyName)) + " and " +
                       std::to_string(lstrlenA(config.GameDir)) +
                       " bytes) do not fit a path even below the shortest destination C:\\: the setup would refuse "
                       "every destination with \"指定されたパスが無効です。\"");
    } else {
        findDefaultInstallRoot();
        copyText(g_state.installRoot, g_state.defaultInstallRoot);
        if (!composeInstallDir(installDir))
            fault(run, std::string("below the default destination ") + g_state.defaultInstallRoot +
                           " CompanyName and GameDir do not fit a path: the setup refuses it with "
                           "\"指定されたパスが無効です。\", and only a player who chooses a shorter one installs");
        else
            say(std::string("  by default ") + installDir);
    }
}
