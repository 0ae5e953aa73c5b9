// The configuration read from SETUP.INI and the measurement of the
// installation sizes before the wizard opens.
#pragma once

#include "config/setup_state.h"

// The tokenizer's position in one list value. The value lies in a buffer
// that was zero-filled before it was read, so it always ends in a NUL.
struct ListCursor {
    const char* position;
    // Set when an item did not fit its destination; such a list is refused.
    bool itemTooLong;
    // The disc number in force: the last "N:" prefix read from the list,
    // 0 before the first.
    int32_t discNumber;
};

bool isListSeparator(unsigned char byte);
// Takes the next item into dest (kPathSize bytes). False when there is no
// further item, or when the item would not fit (itemTooLong is then set).
// An item's disc prefix sets the cursor's discNumber.
bool readListItem(char* dest, ListCursor* cursor);

bool readIniString(const char* section, const char* key, char* buffer, size_t size, const char* file);

// Decimal conversions as the INI values are read: leading blanks, an
// optional sign, digits up to the first non-digit; no digits gives 0.
// parseInt32 saturates at the ends of the signed 32-bit range.
int32_t parseInt32(const char* text);
uint64_t parseUint64(const char* text);

// Reads the SETUP.INI at iniPath into g_state.config, emptied first, as a
// fresh start of the setup would: missing required keys are reported, and
// the first error shows its box, is recorded in configError and ends the
// load with false.
bool loadSetupConfig(const char* iniPath);
// Once the configuration is loaded, the setup's boxes and wizard carry its
// GameTitle in their caption.
void captionLoadedTitle();

// The disc whose root is root becomes the source: sourceRoot, and its
// SETUP.INI in that root as setupIniPath. False when the path does not fit.
bool useDiscAt(const char* root);

// installDir: root (the destination the player chose, installRoot) joined
// with the configuration's CompanyName and GameDir. It is never stored;
// false when it would not fit a path buffer, or when CompanyName or GameDir
// is no folder name (checkFolderName).
bool composeInstallDir(char (&installDir)[kPathSize], const char* root, const SetupConfig& config);

// The installation types the wizard offers: InstallSelects, none when it is
// below 1 and at most as many as the configuration holds.
int32_t offeredTypeCount(const SetupConfig& config);

// Measures each type of config whose size is 0 (not given) from its items
// below sourceRoot, and every type's deepest landing below installDir. False,
// after the box of the first item that is missing, when one is.
bool measureInstallSizes(SetupConfig& config, const char* sourceRoot);
// The bytes of the files below folder, names with a leading dot (and all
// below them) left out.
void directorySize(const char* folder, uint64_t* total);
