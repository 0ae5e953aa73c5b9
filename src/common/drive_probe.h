// Looking at removable drives without the system's critical-error boxes.
#pragma once

#include <windows.h>

// The error mode under which the setup looks at drives that may hold no
// medium: Windows would otherwise stop the search with its own "There is
// no disk in the drive" box on some empty removable drives.
enum : UINT { kQuietDriveErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX };

// Turns the critical-error boxes off, keeping the rest of the mode, and
// returns the mode before, for restoreErrorMode.
UINT quietDriveErrors();
void restoreErrorMode(UINT previous);

// GetFileAttributesA (or the stand-in a test put into driveProbe) for a
// path on a drive that may hold no medium; call it between
// quietDriveErrors and restoreErrorMode.
DWORD probeDriveFile(const char* path);

// One probe with the boxes off for its duration alone.
DWORD probeDriveFileQuietly(const char* path);
