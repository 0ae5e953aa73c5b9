// The SETUP.INI loader on arbitrary files, read through the stand-in
// profile reader: a failed load shows exactly one box and a successful one
// none, and every field stays terminated and in range either way.
#include "config/config.h"

#include "fuzz_support.h"

namespace {

template <size_t N>
void checkTerminated(const char (&field)[N]) {
    FUZZ_CHECK(memchr(field, '\0', N) != NULL);
}

bool hasListSeparator(const char* item) {
    return strpbrk(item, ",\r\n") != NULL;
}

template <size_t N>
void checkListItem(const char (&field)[N]) {
    checkTerminated(field);
    FUZZ_CHECK(!hasListSeparator(field));
}

void checkFields(const SetupConfig& config, bool loaded) {
    checkTerminated(config.CompanyName);
    checkTerminated(config.GameTitle);
    checkTerminated(config.GameDir);
    checkTerminated(config.GameExe);
    checkTerminated(config.UninstExe);
    for (const auto& bmp : config.setupBmps) checkListItem(bmp);
    for (const InstallType& type : config.installTypes) {
        checkTerminated(type.title);
        bool anyDisc = false;
        for (const InstallFileItem& item : type.items) {
            checkListItem(item.path);
            FUZZ_CHECK(item.disc >= 0 && item.disc <= 9);
            anyDisc = anyDisc || item.disc != 0;
        }
        FUZZ_CHECK(type.multiDisc == anyDisc);
    }
    for (const ShortcutSpec& spec : config.shortcutSpecs) {
        checkListItem(spec.target);
        checkListItem(spec.name);
        checkListItem(spec.icon);
    }
    checkTerminated(config.GameClass);
    for (const auto& name : config.diskCheckFiles) checkTerminated(name);
    checkListItem(config.execAppCommand);
    checkListItem(config.execAppArgument);
    checkTerminated(config.InstallDXMessage);
    checkTerminated(config.SelectSetupMessage);
    for (const auto& name : config.additionalUninstallFiles) checkListItem(name);
    FUZZ_CHECK(g_state.currentDiscNumber >= 0 && g_state.currentDiscNumber <= 9);
    if (!loaded) return;

    // What the wizard and the install step index by.
    FUZZ_CHECK(config.CompanyName[0] != '\0' && config.GameTitle[0] != '\0' && config.GameDir[0] != '\0');
    FUZZ_CHECK(config.lastSetupBmpIndex >= 0 && config.lastSetupBmpIndex < kMaxSetupBmps);
    if (config.lastSetupBmpIndex + 1 < kMaxSetupBmps)
        FUZZ_CHECK(config.setupBmps[config.lastSetupBmpIndex + 1][0] == '\0');
    FUZZ_CHECK(config.InstallSelects <= kMaxInstallTypes);
    FUZZ_CHECK(config.Shortcuts <= kMaxShortcuts);
    for (int i = 0; i < config.InstallSelects; ++i) FUZZ_CHECK(config.installTypes[i].title[0] != '\0');
    FUZZ_CHECK(config.additionalUninstallFileCount >= 0 &&
               config.additionalUninstallFileCount <= kMaxAdditionalUninstallFiles);
    const uint32_t offered = DSETUP_DXCORE | DSETUP_DDRAWDRV | DSETUP_DSOUNDDRV;
    FUZZ_CHECK(config.directXFlags == 0 ||
               ((config.directXFlags & DSETUP_DXCORE) != 0 && (config.directXFlags & ~offered) == 0));
    FUZZ_CHECK(!g_state.reportMissingKeys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetSetupState();
    standinSetProfile((const char*)data, size);
    standinResetBoxes();
    bool loaded = loadSetupConfig();
    if (loaded) {
        FUZZ_CHECK(g_standinBoxes.count == 0);
    } else {
        FUZZ_CHECK(g_standinBoxes.count == 1);
        FUZZ_CHECK(g_standinBoxes.caption == "INSTCMMN");
        FUZZ_CHECK(g_standinBoxes.text.compare(0, 12, "SETUP.INI : ") == 0);
    }
    checkFields(g_state.config, loaded);
    return 0;
}
