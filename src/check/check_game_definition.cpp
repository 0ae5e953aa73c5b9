#include "check/check.h"

#include "common/common.h"
#include "config/config.h"
#include "install/install.h"

#include <stdio.h>

// Right after the copy the setup registers the game with Game Explorer from
// installDir\setup.dll. Without it the registration fails: the player sees
// a box and the game gets no Play task, although the installation goes on.
void checkGameDefinition(CheckRun& run) {
    section(std::string("Game Explorer (") + kGameDefinitionFile + " in the installation folder)");
    int types = loadedTypeCount();
    for (int t = 0; t < types; ++t) {
        char key[32];
        snprintf(key, sizeof key, "InstallFiles%i", t);
        std::string type = "type " + std::to_string(t);
        if (keyWasReplaced(run, key)) {
            say("  " + type + ": not checked (its list of files did not load)");
            continue;
        }
        switch (installationHolds(run, t, kGameDefinitionFile, false)) {
        case kPresent:
            say("  " + type + ": installs " + kGameDefinitionFile);
            break;
        case kAbsent:
            warning(run, type + " installs no " + kGameDefinitionFile +
                             ": the setup would show \"ゲームエクスプローラへの登録に失敗したので処理をスキップします\" "
                             "and the game would get no Play task");
            break;
        case kUnknown:
            say("  " + type + ": not known (an item it lists could not be looked at)");
            break;
        }
    }
}
