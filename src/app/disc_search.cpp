#include "app/app.h"

#include "common/common.h"
#include "common/drive_probe.h"
#include "config/config.h"
#include "config/setup_keys.h"
#include "edition.h"

#include <string.h>

bool discNamesTitle(const char* setupIniPath, const char* title) {
    char discTitle[kMessageSize];
    if (!readIniString(kSetupSection, kSetupKeys[kKeyGameTitle].name, discTitle, sizeof discTitle, setupIniPath))
        return false;
    return strcmp(discTitle, title) == 0;
}

static bool searchDrives() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char root[kPathSize] = {letter, ':', '\\', '\0'};
        if (!useDiscAt(root) || GetDriveTypeA(root) != DRIVE_CDROM) continue;
        if (probeDriveFile(g_state.setupIniPath) == INVALID_FILE_ATTRIBUTES) continue;
        if (!discNamesTitle(g_state.setupIniPath, kExpectedGameTitle)) continue;
        return true;
    }
    return false;
}

// Every CD drive is looked at, an empty one as well; the mode is restored
// before anything is started or shown, so the disc prompt and the
// programs the setup starts see the mode it was started with.
bool findSourceDisc() {
    UINT previous = quietDriveErrors();
    bool found = searchDrives();
    restoreErrorMode(previous);
    return found;
}
