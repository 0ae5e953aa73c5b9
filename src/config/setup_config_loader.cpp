/*
 * Fills g_state.config from the INI file in one pass, required keys first and optional ones after
 * them. Every value comes in through readSetupKey; lists are then split by a ListCursor and
 * numbers converted by the parse functions. The order matters: InstallSelects and Shortcuts must
 * be known before their numbered keys are read, and the optional part uses GameTitle and
 * InstallSelects. A helper that returns false has already recorded and reported the failure, so
 * its callers just pass the false on.
 */
#include "config/config.h"

#include "common/common.h"
#include "common/texts.h"
#include "config/setup_keys.h"

#include <string.h>

#include <type_traits>

// The fields the loader reads straight into have the table's sizes.
static_assert(sizeof(SetupConfig::CompanyName) == kSetupKeys[kKeyCompanyName].size);
static_assert(sizeof(SetupConfig::GameExe) == kSetupKeys[kKeyGameExe].size);
static_assert(sizeof(InstallType::title) == kSetupKeys[kKeyInstallTitle].size);
static_assert(sizeof(SetupConfig::GameClass) == kSetupKeys[kKeyGameClass].size);
static_assert(sizeof(SetupConfig::diskCheckFiles[0]) == kSetupKeys[kKeyDiskCheckFile].size);
static_assert(sizeof(SetupConfig::InstallDXMessage) == kSetupKeys[kKeyInstallDXMessage].size);
static_assert(sizeof(SetupConfig::SelectSetupMessage) == kSetupKeys[kKeySelectSetupMessage].size);
// A numbered key has one number for each entry of the array it is read
// into: one short and the last entry is never read; one over and the
// loader writes past the array.
static_assert(kSetupKeys[kKeyInstallTitle].numbered == std::extent_v<decltype(SetupConfig::installTypes)>);
static_assert(kSetupKeys[kKeyInstallFiles].numbered == std::extent_v<decltype(SetupConfig::installTypes)>);
static_assert(kSetupKeys[kKeyInstallSize].numbered == std::extent_v<decltype(SetupConfig::installTypes)>);
static_assert(kSetupKeys[kKeyShortcut].numbered == std::extent_v<decltype(SetupConfig::shortcutSpecs)>);
static_assert(kSetupKeys[kKeyDiskCheckFile].numbered == std::extent_v<decltype(SetupConfig::diskCheckFiles)>);

// Each failure names its key in the record as well as in the box.
static void failOn(ConfigErrorKind kind, SetupKeyId id, int number, const char* text) {
    g_state.configError = {kind, id, number};
    showConfigError(text);
}

// For a list that lacks an item or holds one too long. The box names the full key, so
// kKeyInstallFiles with number 2 shows InstallFiles2. The record is set even when the message does
// not fit and no box appears.
static void showKeyError(SetupKeyId id, int number) {
    char key[kKeyNameSize];
    setupKeyName(id, number, key);
    char message[kMessageSize];
    g_state.configError = {kConfigListError, id, number};
    if (formatText(message, kConfigKeyErrorFormat, key)) showConfigError(message);
}

// Three names give count 3, lastSetupBmpIndex 2 and an empty name at index 3. With all
// kMaxSetupBmps entries filled there is no empty name, so lastSetupBmpIndex is the only bound;
// names beyond that are ignored.
static bool readSetupBmps(const char* iniPath, SetupConfig* config) {
    char value[kMessageSize];
    if (!readSetupKey(iniPath, kKeySetupBmp, 0, value)) return false;
    ListCursor cursor = {value, false, 0};
    int count = 0;
    while (count < kMaxSetupBmps && readListItem(config->setupBmps[count], &cursor)) ++count;
    // readListItem returns false both at the end of the list and for an item that is too long;
    // only itemTooLong tells them apart. An empty item also ends the list: "a.bmp,,b.bmp" gives
    // one name.
    if (count == 0 || cursor.itemTooLong) {
        failOn(kConfigListError, kKeySetupBmp, 0, kConfigSetupBmpsError);
        return false;
    }
    config->lastSetupBmpIndex = count - 1;
    if (count < kMaxSetupBmps) config->setupBmps[count][0] = '\0';
    return true;
}

// A disc prefix stays in force for the items after it: "DATA,1:MOVIE,SOUND" gives the discs 0, 1
// and 1. The list ends at an empty path or after kMaxInstallItems items, so a reader must check
// both.
static bool readInstallType(const char* iniPath, int index, InstallType* type) {
    if (!readSetupKey(iniPath, kKeyInstallTitle, index, type->title)) return false;
    char value[kMessageSize];
    if (!readSetupKey(iniPath, kKeyInstallFiles, index, value)) return false;
    type->multiDisc = false;
    ListCursor cursor = {value, false, 0};
    for (int k = 0; k < kMaxInstallItems; ++k) {
        InstallFileItem& item = type->items[k];
        if (!readListItem(item.path, &cursor)) {
            if (k == 0 || cursor.itemTooLong) {
                showKeyError(kKeyInstallFiles, index);
                return false;
            }
            // readListItem writes nothing to its destination when it returns false, so the end
            // mark is set here.
            item.path[0] = '\0';
            break;
        }
        item.disc = cursor.discNumber;
        // One prefix other than 0 is enough, even when all items name the same disc.
        // measureInstallSizes skips such a type, whose size then stays as InstallSize gave it.
        if (item.disc != 0) type->multiDisc = true;
    }
    return true;
}

// The value is target, name and an optional icon, as in "Game.exe,My Game,Game.ico". The three
// share one buffer of kPathSize bytes, so a long target leaves less room for the others.
static bool readShortcut(const char* iniPath, int index, ShortcutSpec* shortcut) {
    char value[kPathSize];
    if (!readSetupKey(iniPath, kKeyShortcut, index, value)) return false;
    ListCursor cursor = {value, false, 0};
    if (!readListItem(shortcut->target, &cursor) || !readListItem(shortcut->name, &cursor)) {
        showKeyError(kKeyShortcut, index);
        return false;
    }
    if (!readListItem(shortcut->icon, &cursor)) shortcut->icon[0] = '\0';
    if (cursor.itemTooLong) {
        showKeyError(kKeyShortcut, index);
        return false;
    }
    return true;
}

// A missing key gets its default here; false comes only from a list that is present but malformed.
static bool readOptionalSettings(const char* iniPath, SetupConfig* config) {
    char number[kNumberSize];

    // Both fields hold kPathSize bytes, so the unbounded copy fits.
    if (!readSetupKey(iniPath, kKeyGameClass, 0, config->GameClass)) lstrcpyA(config->GameClass, config->GameTitle);

    config->DefaultSelect = readSetupKey(iniPath, kKeyDefaultSelect, 0, number) ? parseInt32(number) : 0;

    // A size of 0 means not given and is measured later, so "0" or a value without digits acts
    // like a missing key.
    for (int i = 0; i < config->InstallSelects; ++i)
        config->installTypes[i].size = readSetupKey(iniPath, kKeyInstallSize, i, number) ? parseUint64(number) : 0;

    // The result can be ignored: readIniString empties the buffer first, so a missing key leaves
    // an empty name.
    for (int i = 0; i < kDiscCount; ++i) readSetupKey(iniPath, kKeyDiskCheckFile, i, config->diskCheckFiles[i]);

    char execApp[kPathSize];
    if (!readSetupKey(iniPath, kKeyExecApp, 0, execApp)) {
        config->execAppCommand[0] = '\0';
    } else {
        // The key may be missing, but once present it needs both command and argument; a command
        // alone ends the load.
        ListCursor cursor = {execApp, false, 0};
        if (!readListItem(config->execAppCommand, &cursor) || !readListItem(config->execAppArgument, &cursor)) {
            showKeyError(kKeyExecApp, 0);
            return false;
        }
    }

    // The presence of the key selects the core, even with the value 0; the bits only add drivers.
    // A value of 3 gives 0x00010018, and only a missing or empty key gives 0.
    if (readSetupKey(iniPath, kKeyInstallDirectX, 0, number)) {
        int32_t bits = parseInt32(number);
        config->directXFlags = DSETUP_DXCORE;
        if (bits & 1) config->directXFlags |= DSETUP_DDRAWDRV;
        if (bits & 2) config->directXFlags |= DSETUP_DSOUNDDRV;
    } else {
        config->directXFlags = 0;
    }

    if (!readSetupKey(iniPath, kKeyInstallDXMessage, 0, config->InstallDXMessage))
        lstrcpyA(config->InstallDXMessage, kDefaultDXMessage);
    if (!readSetupKey(iniPath, kKeySelectSetupMessage, 0, config->SelectSetupMessage))
        lstrcpyA(config->SelectSetupMessage, kDefaultSelectSetupMessage);

    char names[kMessageSize];
    config->additionalUninstallFileCount = 0;
    if (readSetupKey(iniPath, kKeyAdditionalUninstallFiles, 0, names)) {
        ListCursor cursor = {names, false, 0};
        // The count is tested before it is used as an index and grows only after a successful
        // read. Unlike SetupBmp, a list without any item is accepted.
        while (config->additionalUninstallFileCount < kMaxAdditionalUninstallFiles &&
               readListItem(config->additionalUninstallFiles[config->additionalUninstallFileCount], &cursor))
            ++config->additionalUninstallFileCount;
        if (cursor.itemTooLong) {
            showKeyError(kKeyAdditionalUninstallFiles, 0);
            return false;
        }
    }
    return true;
}

// After a false return the configuration is only partly filled: the keys before the failing one
// hold their values, later fields are still zero.
bool loadSetupConfig(const char* iniPath) {
    SetupConfig* config = &g_state.config;

    // Each load starts afresh, also a later one in the same process: a
    // field the file leaves unread holds nothing of an earlier file.
    memset(config, 0, sizeof *config);
    // An earlier load that reached the optional keys left this off.
    g_state.reportMissingKeys = true;
    g_state.configError = {kConfigNoError, kNoSetupKey, 0};

    struct TextKey {
        SetupKeyId key;
        char* field;
    };
    // The table holds bare pointers, which lose the array sizes, so each field listed here must
    // hold kPathSize bytes.
    const TextKey identity[] = {
        {kKeyCompanyName, config->CompanyName}, {kKeyGameTitle, config->GameTitle}, {kKeyGameDir, config->GameDir},
        {kKeyGameExe, config->GameExe},         {kKeyUninstExe, config->UninstExe},
    };
    for (const TextKey& entry : identity)
        if (!readSetupKey(iniPath, entry.key, 0, entry.field, kPathSize)) return false;

    if (!readSetupBmps(iniPath, config)) return false;

    char number[kNumberSize];
    if (!readSetupKey(iniPath, kKeyInstallSelects, 0, number)) return false;
    config->InstallSelects = parseInt32(number);
    // This must precede the loop, which would otherwise write past installTypes. A negative count
    // passes, reads no type and makes offeredTypeCount return 0.
    if (config->InstallSelects > kMaxInstallTypes) {
        failOn(kConfigCountOver, kKeyInstallSelects, 0, kConfigInstallSelectOver);
        return false;
    }
    for (int i = 0; i < config->InstallSelects; ++i)
        if (!readInstallType(iniPath, i, &config->installTypes[i])) return false;

    // The key itself is required, but a value of 0 is valid and reads no Shortcut key.
    if (!readSetupKey(iniPath, kKeyShortcuts, 0, number)) return false;
    config->Shortcuts = parseInt32(number);
    if (config->Shortcuts > kMaxShortcuts) {
        failOn(kConfigCountOver, kKeyShortcuts, 0, kConfigShortcutsOver);
        return false;
    }
    for (int j = 0; j < config->Shortcuts; ++j)
        if (!readShortcut(iniPath, j, &config->shortcutSpecs[j])) return false;

    // Everything from here on is optional and read silently.
    g_state.reportMissingKeys = false;
    return readOptionalSettings(iniPath, config);
}
