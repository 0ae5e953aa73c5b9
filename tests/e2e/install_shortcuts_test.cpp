// The Start-menu step as the installed system shows it: the folder, the
// kinds of shortcut the targets give, and the failures that roll back.
#include "install_helpers.h"

using namespace e2e;
using namespace install_test;

namespace {

TEST(InstallShortcuts, MissingProgramsFolderValueRollsBack) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    std::string programs;
    ASSERT_TRUE(readRegistryString(HKEY_CURRENT_USER, kShellFoldersKey, "Programs", programs));
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_SET_VALUE, &key));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueA(key, "Programs"));
    RegCloseKey(key);

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    expectErrorBox(setup, "ショートカットの登録に失敗しました");
    expectInterruptedRun(setup);
    EXPECT_FALSE(folderExists(defaultInstallDir()));
    EXPECT_FALSE(folderExists(joinWindowsPath(programs, "Game")));
    expectRecordsGone();
}

TEST(InstallShortcuts, NoShortcutsStillMakesTheStartMenuFolder) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("Shortcuts", "0").remove("Shortcut0")));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    EXPECT_EQ(1, waitForExit(setup));
    EXPECT_TRUE(folderExists(startMenuFolder()));
    EXPECT_TRUE(listFiles(startMenuFolder()).empty());
}

TEST(InstallShortcuts, OnlyLowerCaseHttpMakesAWebShortcut) {
    SetupIni ini = defaultSetupIni()
                       .set("Shortcuts", "3")
                       .set("Shortcut0", "http://example.com/,Web")
                       .set("Shortcut1", "HTTP://EXAMPLE.COM/,Upper")
                       .set("Shortcut2", "https://example.com/,Secure");
    ASSERT_TRUE(writeDisc('D', ini));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    EXPECT_EQ(1, waitForExit(setup));

    std::string folder = startMenuFolder();
    std::string url;
    EXPECT_TRUE(readUrlShortcut(joinWindowsPath(folder, "Web.url"), url));
    EXPECT_EQ("http://example.com/", url);
    // The others are shell links to installDir joined with the text, which
    // the link's item list keeps as it was given, slashes and all.
    std::string installDir = defaultInstallDir();
    struct {
        const char* name;
        const char* target;
    } links[] = {{"Upper", "HTTP://EXAMPLE.COM/"}, {"Secure", "https://example.com/"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        ShortcutInfo info;
        ASSERT_TRUE(readShortcut(joinWindowsPath(folder, std::string(link.name) + ".lnk"), info));
        EXPECT_EQ(joinWindowsPath(installDir, link.target), info.target);
        EXPECT_FALSE(fileExists(joinWindowsPath(folder, std::string(link.name) + ".url")));
    }
    std::vector<std::string> expected = {"Secure.lnk", "Upper.lnk", "Web.url"};
    EXPECT_EQ(expected, listFiles(folder));
}

// No folder is made for a name with a folder part, so that shortcut cannot
// be saved: the step fails as for an unreadable Programs folder, never
// passing over a shortcut in silence, and the rollback takes away the
// shortcut written before it and the folder.
TEST(InstallShortcuts, AShortcutThatCannotBeWrittenRollsBack) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()
                                   .set("Shortcuts", "2")
                                   .set("Shortcut0", "GAME.EXE,ゲーム")
                                   .set("Shortcut1", "TOOLS\\SETUP.EXE,Tools\\Setup")));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    expectErrorBox(setup, "ショートカットの登録に失敗しました");
    expectInterruptedRun(setup);
    EXPECT_FALSE(folderExists(defaultInstallDir()));
    expectRecordsGone();
    expectNothingLeftOutsideInstallDir();
}

} // namespace
