#include "app/app.h"

#include "common/common.h"
#include "common/drive_probe.h"
#include "config/config.h"
#include "edition.h"
#include "install/install.h"

// A set of discs whose last item lies on another disc ends its copy with
// that disc in the drive, while the steps after the wizard read from the
// main disc: the DirectX setup and its library beside the setup, a
// follow-up program found beside it or in the working folder. Windows also
// pages the setup itself in from the disc it was started from.

static char upperLetter(char letter) {
    return letter >= 'a' && letter <= 'z' ? (char)(letter - 'a' + 'A') : letter;
}

static bool onSourceDrive(const char* path) {
    return path[0] != '\0' && path[1] == ':' && upperLetter(path[0]) == upperLetter(g_state.sourceRoot[0]);
}

// Its check file, or for a disc without one the SETUP.INI by which the
// setup found it.
static bool mainDiscInDrive() {
    if (g_state.config.diskCheckFiles[0][0] != '\0') return discInDrive(0);
    UINT previous = quietDriveErrors();
    bool found = probeDriveFile(g_state.setupIniPath) != INVALID_FILE_ATTRIBUTES &&
                 discNamesTitle(g_state.setupIniPath, kExpectedGameTitle);
    restoreErrorMode(previous);
    return found;
}

bool mainDiscBackFor(bool workingFolderCounts) {
    char folder[kPathSize];
    DWORD length = GetModuleFileNameA(NULL, folder, sizeof folder);
    bool needed = length > 0 && length < sizeof folder && onSourceDrive(folder);
    if (!needed && workingFolderCounts) {
        length = GetCurrentDirectoryA(sizeof folder, folder);
        needed = length > 0 && length < sizeof folder && onSourceDrive(folder);
    }
    if (!needed) return true;
    while (!mainDiscInDrive())
        if (!askForDisc(0)) return false;
    return true;
}
