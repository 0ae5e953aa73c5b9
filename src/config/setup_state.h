// The one program-wide state record and the configuration read from SETUP.INI.
// Every subsystem works on `g_state`; nothing else holds run-time state for long.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "common/sizes.h"

enum : int {
    kMaxSetupBmps = 20,
    kMaxInstallTypes = 3,
    kMaxInstallItems = 40,
    kMaxShortcuts = 10,
    kDiscCount = 10,
    kMaxAdditionalUninstallFiles = 20,
    kMaxUpdateItems = 16,
    // The shortcuts, the Start-menu folder, the Play task with its folders
    // and the company folder: what one run can make outside installDir.
    kMaxMadeItems = 24,
};

// DirectXSetupA flags offered by InstallDirectX.
enum : uint32_t {
    DSETUP_DDRAWDRV = 0x00000008,
    DSETUP_DSOUNDDRV = 0x00000010,
    DSETUP_DXCORE = 0x00010000,
};

struct InstallFileItem {
    char path[kPathSize]; // relative to the disc root; empty ends the list
    int32_t disc;         // disc number in force for this item
};

struct InstallType {
    char title[kPathSize];
    InstallFileItem items[kMaxInstallItems];
    uint64_t size; // bytes needed; 0 until measured
    // The longest path below installDir that the copy makes for the type's
    // files and folders; 0 when not measured (a type of several discs).
    uint32_t longestLanding;
    bool multiDisc;
};

struct ShortcutSpec {
    char target[kPathSize]; // relative to installDir, or an "http://" address
    char name[kPathSize];   // file name in the Start-menu folder, no extension
    char icon[kPathSize];   // relative to installDir; empty for none
};

struct SetupConfig {
    char CompanyName[kPathSize];
    char GameTitle[kPathSize];
    char GameDir[kPathSize];
    char GameExe[kPathSize];
    char UninstExe[kPathSize];
    char setupBmps[kMaxSetupBmps][kPathSize];
    int32_t lastSetupBmpIndex;
    int32_t InstallSelects;
    InstallType installTypes[kMaxInstallTypes];
    int32_t Shortcuts;
    ShortcutSpec shortcutSpecs[kMaxShortcuts];
    char GameClass[kPathSize];
    int32_t DefaultSelect;
    char diskCheckFiles[kDiscCount][kPathSize];
    char execAppCommand[kPathSize];
    char execAppArgument[kPathSize];
    uint32_t directXFlags;
    char InstallDXMessage[kMessageSize];
    char SelectSetupMessage[kMessageSize];
    char additionalUninstallFiles[kMaxAdditionalUninstallFiles][kPathSize];
    int32_t additionalUninstallFileCount;
};

// What made the loader fail, beside the box it showed: the key (a
// SetupKeyId) and, for a numbered key, its number. The disc checker reads
// it to know which key to look at further.
enum ConfigErrorKind : int32_t {
    kConfigNoError,
    kConfigKeyMissing, // "キーが存在しません"
    kConfigListError,  // "エラー": a list without the items it needs
    kConfigCountOver,  // "オーバー": a count beyond what the setup holds
};
struct ConfigError {
    int32_t kind;
    int32_t key;
    int32_t number;
};

struct UpdateItem {
    char path[kPathSize]; // relative to installDir, type prefix removed
    int32_t nameOffset;   // where the member name begins in path
};

// A file or folder this run made outside installDir, with the identity it
// had when it was made (volume and file index), so that a rollback removes
// that one and never what another program put at its name meanwhile.
struct MadeItem {
    char path[kPathSize];
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    bool removed;
};

struct SetupState {
    SetupConfig config;
    char setupCaption[kMessageSize];
    HINSTANCE hInstance;
    HWND mainWindow;
    char sourceRoot[kPathSize];
    char setupIniPath[kPathSize];
    bool reportMissingKeys;
    bool autoAdvance;
    int32_t selectedType;
    bool installDirectX;
    int32_t stepsInProgress; // wizard steps begun and not yet ended
    int32_t pageStep;
    char installRoot[kPathSize];
    char defaultInstallRoot[kPathSize];
    char programsFolder[kPathSize];
    char startMenuFolder[kPathSize];
    // When the setup started the Explorer window on startMenuFolder, and
    // when that window was first found in front.
    bool folderWindowOpened;
    DWORD folderWindowOpenedAt;
    bool folderWindowFound;
    DWORD folderWindowFoundAt;
    char localAppDataPath[kPathSize];
    HBITMAP bannerBitmap;
    bool gameExplorerAvailable;
    GUID gameInstanceId;
    UpdateItem updateItems[kMaxUpdateItems];
    int32_t updateItemCount;

    // Set when this run's copying created installDir, so that only a folder
    // the setup made itself is ever deleted again.
    bool installDirCreatedByCopy;
    ConfigError configError;
    // What this run made outside installDir, in the order it was made,
    // recorded at the moment it was made; the rollback removes it again.
    MadeItem madeItems[kMaxMadeItems];
    int32_t madeItemCount;
};

extern SetupState g_state;

// Zero-fills the record and sets the start-up values ("SETUP" caption,
// missing keys reported), and clears every test seam (resetSeams). Tests
// call it to start from a clean run.
void resetSetupState();
