// The game's registry key or the uninstall entry cannot be written: the
// user reads why, the records written so far and the Start-menu folder are
// gone, and the run ends as an interrupted one.
#include "install_helpers.h"

using namespace e2e;
using namespace install_test;

namespace {

// Makes the key volatile: the registry refuses to create a non-volatile
// key below a volatile one (ERROR_CHILD_MUST_BE_VOLATILE), as the setup's
// records are.
bool recreateKey(HKEY root, const char* subkey, DWORD options) {
    RegDeleteTreeA(root, subkey);
    RegDeleteKeyA(root, subkey);
    HKEY key;
    if (RegCreateKeyExA(root, subkey, 0, NULL, options, KEY_ALL_ACCESS, NULL, &key, NULL) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

struct RegistryFailure {
    const char* name;
    HKEY root;
    const char* deniedKey; // its subkey cannot be created
    const char* message;
};

class InstallRegistryFailure : public ::testing::TestWithParam<RegistryFailure> {
  protected:
    // The cases share one prefix.
    void TearDown() override { recreateKey(GetParam().root, GetParam().deniedKey, REG_OPTION_NON_VOLATILE); }
};

TEST_P(InstallRegistryFailure, ShowsItsMessageThenRollsBackWithTheStartMenuFolder) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(recreateKey(GetParam().root, GetParam().deniedKey, REG_OPTION_VOLATILE));
    HKEY probe;
    std::string below = std::string(GetParam().deniedKey) + "\\Probe";
    ASSERT_NE(ERROR_SUCCESS,
              RegCreateKeyExA(GetParam().root, below.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &probe, NULL))
        << "the registry let a key be created below a volatile one";

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);
    pressButton(wizard, IDOK);

    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ(GetParam().message, box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    // The rollback has removed the records before it shows the message.
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kSystemKey));
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kGameKey));
    EXPECT_FALSE(registryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    answerMessageBox(box, IDOK);

    expectInterruptedRun(setup);
    EXPECT_FALSE(folderExists(defaultInstallDir()));
    // The Start-menu folder that this run made goes with its shortcut,
    // which would lead into the removed installation.
    EXPECT_FALSE(folderExists(startMenuFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InstallRegistryFailure,
    ::testing::Values(RegistryFailure{"GameKey", HKEY_CURRENT_USER, "Software\\Maker",
                                      "レジストリに対するインストール情報の書き込みに失敗しました"},
                      RegistryFailure{"UninstallKey", HKEY_LOCAL_MACHINE,
                                      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                                      "レジストリに対するアンインストール情報の書き込みに失敗しました"}),
    [](const ::testing::TestParamInfo<RegistryFailure>& info) { return std::string(info.param.name); });

} // namespace
