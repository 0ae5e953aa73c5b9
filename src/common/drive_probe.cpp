#include "common/drive_probe.h"

#include "common/seams.h"

UINT quietDriveErrors() {
    UINT previous = SetErrorMode(kQuietDriveErrorMode);
    // SetErrorMode replaces the whole mode: a flag the setup was started
    // with (no fault box, say) is kept for the search as well.
    if ((previous | kQuietDriveErrorMode) != kQuietDriveErrorMode) SetErrorMode(previous | kQuietDriveErrorMode);
    return previous;
}

void restoreErrorMode(UINT previous) {
    SetErrorMode(previous);
}

DWORD probeDriveFile(const char* path) {
    return g_seams.driveProbe != NULL ? g_seams.driveProbe(path) : GetFileAttributesA(path);
}

DWORD probeDriveFileQuietly(const char* path) {
    UINT previous = quietDriveErrors();
    DWORD attributes = probeDriveFile(path);
    restoreErrorMode(previous);
    return attributes;
}
