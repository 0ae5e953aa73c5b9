// The SETUP.INI loader on arbitrary files, read through the stand-in
// profile reader: a failed load shows exactly one box and a successful one
// none, and every field stays terminated and in range either way.
#include "config/config.h"

#include "fuzz_support.h"

namespace {

// Runs one input through loadSetupConfig and checks the resulting g_state.config in two passes.
// checkFields follows each load and tests termination, separators and ranges, adding the stricter
// rules on counts and required names after a success. checkListsAgainstReference then reads the
// bitmap, install and uninstall lists again through profileValue and referenceListItems and
// compares them item by item. The setup state, profile text and box counter are process-wide, so
// they are set anew before the load.
template <size_t N> void checkTerminated(const char (&field)[N]) {
    FUZZ_CHECK(memchr(field, '\0', N) != NULL);
}

bool hasListSeparator(const char* item) {
    return strpbrk(item, ",\r\n") != NULL;
}

template <size_t N> void checkListItem(const char (&field)[N]) {
    // Termination has to be settled first, because strpbrk reads on until it meets a NUL.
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
        // Recomputed over all item slots, used or not, and compared for equality: a single item
        // with disc 2 demands multiDisc, and all zeros forbid it.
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
    // The checks above hold for a failed load too; those below only for a successful one.
    if (!loaded) return;

    // What the wizard and the install step index by.
    FUZZ_CHECK(config.CompanyName[0] != '\0' && config.GameTitle[0] != '\0' && config.GameDir[0] != '\0');
    // This is an index, not a count, so the lower bound of 0 means that at least one bitmap is
    // required.
    FUZZ_CHECK(config.lastSetupBmpIndex >= 0 && config.lastSetupBmpIndex < kMaxSetupBmps);
    // The slot behind the last bitmap must be empty. A full array has no such slot, and the test
    // keeps the index inside it.
    if (config.lastSetupBmpIndex + 1 < kMaxSetupBmps)
        FUZZ_CHECK(config.setupBmps[config.lastSetupBmpIndex + 1][0] == '\0');
    FUZZ_CHECK(config.InstallSelects <= kMaxInstallTypes);
    FUZZ_CHECK(config.Shortcuts <= kMaxShortcuts);
    for (int i = 0; i < config.InstallSelects; ++i) FUZZ_CHECK(config.installTypes[i].title[0] != '\0');
    FUZZ_CHECK(config.additionalUninstallFileCount >= 0 &&
               config.additionalUninstallFileCount <= kMaxAdditionalUninstallFiles);
    // The flags are either 0 or DSETUP_DXCORE with any of the other two; DSETUP_DDRAWDRV alone
    // fails, and so does a bit outside the three.
    const uint32_t offered = DSETUP_DXCORE | DSETUP_DDRAWDRV | DSETUP_DSOUNDDRV;
    FUZZ_CHECK(config.directXFlags == 0 ||
               ((config.directXFlags & DSETUP_DXCORE) != 0 && (config.directXFlags & ~offered) == 0));
    FUZZ_CHECK(!g_state.reportMissingKeys);
}

std::string profileValue(const char* key, size_t bufferSize) {
    std::vector<char> buffer(bufferSize, '\0');
    // The reader is told one byte less than the buffer holds, so at most bufferSize - 2 bytes of a
    // value arrive.
    GetPrivateProfileStringA("SETUP", key, "", buffer.data(), (DWORD)(bufferSize - 1), "SETUP.INI");
    return std::string(buffer.data());
}

// A successful load took the lists as the list rules read them.
void checkListsAgainstReference(const SetupConfig& config) {
    bool tooLong;
    std::vector<ReferenceItem> bmps =
        referenceListItems(profileValue("SetupBmp", kMessageSize), 0, kMaxSetupBmps, &tooLong);
    // The sizes are compared before the loop, which keeps i within the loaded bitmaps; three items
    // need a last index of 2.
    FUZZ_CHECK(!tooLong && (int)bmps.size() == config.lastSetupBmpIndex + 1);
    for (size_t i = 0; i < bmps.size(); ++i) FUZZ_CHECK(bmps[i].text == config.setupBmps[i]);

    char key[32];
    for (int t = 0; t < config.InstallSelects; ++t) {
        snprintf(key, sizeof key, "InstallFiles%i", t);
        // The disc starts at 0 for each list and a prefix carries over to the items after it:
        // "2:a,b" gives a and b both disc 2.
        std::vector<ReferenceItem> items =
            referenceListItems(profileValue(key, kMessageSize), 0, kMaxInstallItems, &tooLong);
        FUZZ_CHECK(!tooLong && !items.empty());
        for (size_t k = 0; k < items.size(); ++k) {
            FUZZ_CHECK(items[k].text == config.installTypes[t].items[k].path);
            FUZZ_CHECK(items[k].disc == config.installTypes[t].items[k].disc);
        }
        // A list shorter than the array must be followed by an empty path; a full one has no slot
        // left to look at.
        if (items.size() < (size_t)kMaxInstallItems)
            FUZZ_CHECK(config.installTypes[t].items[items.size()].path[0] == '\0');
    }

    std::vector<ReferenceItem> names = referenceListItems(profileValue("AdditionalUninstallFiles", kMessageSize), 0,
                                                          kMaxAdditionalUninstallFiles, &tooLong);
    FUZZ_CHECK(!tooLong && (int)names.size() == config.additionalUninstallFileCount);
    for (size_t i = 0; i < names.size(); ++i) FUZZ_CHECK(names[i].text == config.additionalUninstallFiles[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    resetSetupState();
    standinSetProfile((const char*)data, size);
    standinResetBoxes();
    bool loaded = loadSetupConfig(g_state.setupIniPath);
    if (loaded) {
        FUZZ_CHECK(g_standinBoxes.count == 0);
    } else {
        FUZZ_CHECK(g_standinBoxes.count == 1);
        FUZZ_CHECK(g_standinBoxes.caption == "INSTCMMN");
        FUZZ_CHECK(g_standinBoxes.text.compare(0, 12, "SETUP.INI : ") == 0);
    }
    checkFields(g_state.config, loaded);
    if (loaded) checkListsAgainstReference(g_state.config);
    return 0;
}
