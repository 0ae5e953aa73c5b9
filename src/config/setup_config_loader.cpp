#include "config/config.h"

#include "common/common.h"

#include <stdio.h>
#include <string.h>

static void showKeyError(const char* key) {
    char message[kMessageSize];
    if (formatText(message, "SETUP.INI : %s エラー", key)) showConfigError(message);
}

static bool readSetupBmps(SetupConfig* config) {
    char value[kMessageSize];
    if (!readSetupString("SetupBmp", value, sizeof value)) return false;
    ListCursor cursor = {value, false};
    int count = 0;
    while (count < kMaxSetupBmps && readListItem(config->setupBmps[count], &cursor)) ++count;
    if (count == 0 || cursor.itemTooLong) {
        showConfigError("SETUP.INI : SetupBmps エラー");
        return false;
    }
    config->lastSetupBmpIndex = count - 1;
    if (count < kMaxSetupBmps) config->setupBmps[count][0] = '\0';
    return true;
}

static bool readInstallType(int index, InstallType* type) {
    char key[32];
    snprintf(key, sizeof key, "InstallTitle%i", index);
    if (!readSetupString(key, type->title, sizeof type->title)) return false;

    snprintf(key, sizeof key, "InstallFiles%i", index);
    char value[kMessageSize];
    if (!readSetupString(key, value, sizeof value)) return false;
    g_state.currentDiscNumber = 0;
    type->multiDisc = false;
    ListCursor cursor = {value, false};
    for (int k = 0; k < kMaxInstallItems; ++k) {
        InstallFileItem& item = type->items[k];
        if (!readListItem(item.path, &cursor)) {
            if (k == 0 || cursor.itemTooLong) {
                showKeyError(key);
                return false;
            }
            item.path[0] = '\0';
            break;
        }
        item.disc = g_state.currentDiscNumber;
        if (item.disc != 0) type->multiDisc = true;
    }
    return true;
}

static bool readShortcut(int index, ShortcutSpec* spec) {
    char key[32];
    snprintf(key, sizeof key, "Shortcut%i", index);
    char value[kPathSize];
    if (!readSetupString(key, value, sizeof value)) return false;
    ListCursor cursor = {value, false};
    if (!readListItem(spec->target, &cursor) || !readListItem(spec->name, &cursor)) {
        showKeyError(key);
        return false;
    }
    if (!readListItem(spec->icon, &cursor)) spec->icon[0] = '\0';
    if (cursor.itemTooLong) {
        showKeyError(key);
        return false;
    }
    return true;
}

static bool readOptionalSettings(SetupConfig* config) {
    char number[kNumberSize];
    char key[32];

    if (!readSetupString("GameClass", config->GameClass, sizeof config->GameClass))
        lstrcpyA(config->GameClass, config->GameTitle);

    if (!readSetupInt("DefaultSelect", &config->DefaultSelect)) config->DefaultSelect = 0;

    for (int i = 0; i < config->InstallSelects; ++i) {
        snprintf(key, sizeof key, "InstallSize%i", i);
        config->installTypes[i].size = readSetupString(key, number, sizeof number) ? parseUint64(number) : 0;
    }

    for (int i = 0; i < kDiscCount; ++i) {
        snprintf(key, sizeof key, "DiskCheckFile%i", i);
        readSetupString(key, config->diskCheckFiles[i], sizeof config->diskCheckFiles[i]);
    }

    char execApp[kPathSize];
    if (!readSetupString("ExecApp", execApp, sizeof execApp)) {
        config->execAppCommand[0] = '\0';
    } else {
        ListCursor cursor = {execApp, false};
        if (!readListItem(config->execAppCommand, &cursor) ||
            !readListItem(config->execAppArgument, &cursor)) {
            showKeyError("ExecApp");
            return false;
        }
    }

    if (readSetupString("InstallDirectX", number, sizeof number)) {
        int32_t bits = parseInt32(number);
        config->directXFlags = DSETUP_DXCORE;
        if (bits & 1) config->directXFlags |= DSETUP_DDRAWDRV;
        if (bits & 2) config->directXFlags |= DSETUP_DSOUNDDRV;
    } else {
        config->directXFlags = 0;
    }

    if (!readSetupString("InstallDXMessage", config->InstallDXMessage, sizeof config->InstallDXMessage))
        lstrcpyA(config->InstallDXMessage, "ＤｉｒｅｃｔＸをインストールする");
    if (!readSetupString("SelectSetupMessage", config->SelectSetupMessage, sizeof config->SelectSetupMessage))
        lstrcpyA(config->SelectSetupMessage, "インストール方法を選択して下さい");

    char names[kMessageSize];
    config->additionalUninstallFileCount = 0;
    if (readSetupString("AdditionalUninstallFiles", names, sizeof names)) {
        ListCursor cursor = {names, false};
        while (config->additionalUninstallFileCount < kMaxAdditionalUninstallFiles &&
               readListItem(config->additionalUninstallFiles[config->additionalUninstallFileCount], &cursor))
            ++config->additionalUninstallFileCount;
        if (cursor.itemTooLong) {
            showKeyError("AdditionalUninstallFiles");
            return false;
        }
    }
    return true;
}

bool loadSetupConfig() {
    SetupConfig* config = &g_state.config;

    struct TextKey {
        const char* key;
        char* field;
    };
    const TextKey identity[] = {
        {"CompanyName", config->CompanyName}, {"GameTitle", config->GameTitle},
        {"GameDir", config->GameDir},         {"GameExe", config->GameExe},
        {"UninstExe", config->UninstExe},
    };
    for (const TextKey& entry : identity)
        if (!readSetupString(entry.key, entry.field, kPathSize)) return false;

    if (!readSetupBmps(config)) return false;

    if (!readSetupInt("InstallSelects", &config->InstallSelects)) return false;
    if (config->InstallSelects > kMaxInstallTypes) {
        showConfigError("SETUP.INI : InstallSelect オーバー");
        return false;
    }
    for (int i = 0; i < config->InstallSelects; ++i)
        if (!readInstallType(i, &config->installTypes[i])) return false;

    if (!readSetupInt("Shortcuts", &config->Shortcuts)) return false;
    if (config->Shortcuts > kMaxShortcuts) {
        showConfigError("SETUP.INI : Shortcuts オーバー");
        return false;
    }
    for (int j = 0; j < config->Shortcuts; ++j)
        if (!readShortcut(j, &config->shortcutSpecs[j])) return false;

    // Everything from here on is optional and read silently.
    g_state.reportMissingKeys = false;
    return readOptionalSettings(config);
}
