// The installation engine: the install step and its sub-steps.
#pragma once

#include <windows.h>

// Deletes installDir after an interrupted wizard, but only when this run's
// copying created it.
void removeInstallDirectory();
