#include "check/check.h"

#include "common/common.h"
#include "common/folder_names.h"
#include "common/texts.h"
#include "config/config.h"
#include "install/embedded_update.h"
#include "install/install.h"

#include <string.h>

namespace {

// A 32-bit setup on 64-bit Windows is given this ending to the folder of
// programs, 6 bytes longer than the one 32-bit Windows (and this test bed's
// Wine) gives.
const char kWow64Ending[] = " (x86)";

std::string folderNameFault(const char* key, const char* name) {
    FolderNameCheck check = checkFolderName(name);
    std::string start = std::string(key) + " \"" + name + "\" ";
    std::string refusal = std::string(": the setup refuses every destination with \"") + kInvalidPathText +
                          "\" before anything is copied";
    if (check.problem == kFolderNameCharacter) {
        char character[2] = {check.character, '\0'};
        std::string what =
            (unsigned char)check.character < 0x20 ? std::string("a control character") : characterText(character);
        return start + "holds " + what + ", which no folder name may hold" + refusal;
    }
    if (check.problem == kFolderNameLeaves)
        return start + "has a part that is empty, \".\" or \"..\", which leaves the destination's folder" + refusal;
    if (check.problem == kFolderNameTrailing)
        return start +
               "has a part that ends in a dot or a blank: Windows drops it from the folder's name, while the "
               "registry keys keep it, so the records would not name the installation" +
               refusal;
    if (check.problem == kFolderNameDevice)
        return start + "is the device name " + check.device +
               " (also with an extension, in any case), which no "
               "folder may be named" +
               refusal;
    return "";
}

} // namespace

// The installation folder is the folder the player chooses joined with
// CompanyName and GameDir; the setup refuses a destination whose path
// would not fit, or below names that no folder may have.
void checkDestination(CheckRun& run) {
    section("Destination (CompanyName\\GameDir below the folder the player chooses)");
    const SetupConfig& config = g_state.config;
    const SetupKeyId keys[] = {kKeyCompanyName, kKeyGameDir};
    const char* names[] = {config.CompanyName, config.GameDir};
    bool namesFit = true;
    for (int i = 0; i < 2; ++i) {
        // A replaced value stands in for one that did not load.
        std::string problem = keyWasReplaced(run, keys[i]) ? "" : folderNameFault(keyName(keys[i]).c_str(), names[i]);
        if (problem.empty()) continue;
        fault(run, problem);
        namesFit = false;
    }
    // A replaced value stands in for a key that did not load: the folder
    // it names is not known, nor whether the path fits.
    if (!namesFit || keyWasReplaced(run, kKeyCompanyName) || keyWasReplaced(run, kKeyGameDir)) return;
    // A GameDir of two names nests the records; one that climbs out is refused above.
    if (memberNameOffset(config.GameDir) > 0 && nameLeavesFolder(config.GameDir) == NULL)
        warning(run, keyName(kKeyGameDir) + " \"" + config.GameDir +
                         "\" holds a backslash: the uninstall key becomes Uninstall\\" + config.GameDir +
                         ", one level deeper than the list of installed programs looks, so the game is missing from "
                         "it and cannot be removed there; the Start-menu folder nests the same way");
    // The setup makes only the last level of the Start-menu folder, and a
    // shortcut that cannot be written fails the installation.
    if (!keyWasReplaced(run, kKeyGameDir) && memberNameOffset(config.GameDir) > 0 &&
        nameLeavesFolder(config.GameDir) == NULL && config.Shortcuts > 0)
        fault(run, keyName(kKeyGameDir) + " \"" + config.GameDir +
                       "\" holds a backslash: the setup makes only the last folder of the Start-menu folder "
                       "Programs\\" +
                       config.GameDir +
                       ", so no shortcut can be written there, and the setup fails "
                       "its shortcut step (\"" +
                       kShortcutsFailedText + "\") and rolls the installation back");
    char installDir[kPathSize];
    run.installRoot = "C:\\";
    if (!composeInstallDir(installDir, run.installRoot.c_str(), config)) {
        fault(run, "CompanyName and GameDir (" + std::to_string(lstrlenA(config.CompanyName)) + " and " +
                       std::to_string(lstrlenA(config.GameDir)) +
                       " bytes) do not fit a path even below the shortest destination C:\\: the setup would refuse "
                       "every destination with \"" +
                       kInvalidPathText + "\"");
        return;
    }
    // The default as this machine gives it, and as 64-bit Windows gives
    // it to the 32-bit setup; paths are measured below the longer.
    findDefaultInstallRoot();
    std::string roots[2] = {g_state.defaultInstallRoot, g_state.defaultInstallRoot};
    size_t length = roots[0].size();
    if (length < sizeof kWow64Ending ||
        roots[0].compare(length - (sizeof kWow64Ending - 1), std::string::npos, kWow64Ending) != 0)
        roots[1] += kWow64Ending;
    std::string dirs[2];
    // roots[1] is roots[0] where the machine gives the longer one already.
    for (int i = 0; i < 2; ++i) {
        run.installRoot = roots[i];
        if (!composeInstallDir(installDir, run.installRoot.c_str(), config)) {
            fault(run, "below the default destination " + roots[i] +
                           (i == 1 ? " (of a 32-bit setup on 64-bit Windows)" : "") +
                           " CompanyName and GameDir do not fit a path: the setup refuses it with \"" +
                           kInvalidPathText + "\", and only a player who chooses a shorter one installs");
            return;
        }
        dirs[i] = installDir;
    }
    run.installDir = dirs[1];
    // Later checks name where things land on this machine.
    run.installRoot = g_state.defaultInstallRoot;
    say("  by default " + dirs[0] + (dirs[1] != dirs[0] ? ", on 64-bit Windows " + dirs[1] : ""));
}
