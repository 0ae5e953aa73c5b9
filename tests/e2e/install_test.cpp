// Complete installations of the default disc, pressed through by hand and
// with /a, checked by what the user saw and what the run left behind.
#include "install_helpers.h"
#include "started_programs.h"

#include <shlobj.h>

#include <algorithm>

using namespace e2e;
using namespace install_test;

namespace {

SetupIni discWithShortcuts() {
    return defaultSetupIni()
        .set("Shortcuts", "3")
        .set("Shortcut0", "GAME.EXE,ゲーム,GAME.ICO")
        .set("Shortcut1", "README.TXT,説明書")
        .set("Shortcut2", "http://example.com/game/,公式サイト");
}

void expectShortcutsOf(const std::string& installDir) {
    std::string folder = startMenuFolder();
    ShortcutInfo game;
    ASSERT_TRUE(readShortcut(joinWindowsPath(folder, "ゲーム.lnk"), game));
    EXPECT_EQ(joinWindowsPath(installDir, "GAME.EXE"), game.target);
    EXPECT_EQ("ゲーム", game.description);
    EXPECT_EQ(joinWindowsPath(installDir, "GAME.ICO"), game.iconPath);
    EXPECT_EQ(0, game.iconIndex);

    ShortcutInfo readme;
    ASSERT_TRUE(readShortcut(joinWindowsPath(folder, "説明書.lnk"), readme));
    EXPECT_EQ(joinWindowsPath(installDir, "README.TXT"), readme.target);
    EXPECT_EQ("", readme.iconPath);

    std::string url;
    ASSERT_TRUE(readUrlShortcut(joinWindowsPath(folder, "公式サイト.url"), url));
    EXPECT_EQ("http://example.com/game/", url);
    EXPECT_FALSE(fileExists(joinWindowsPath(folder, "公式サイト.lnk")));
}

void expectRecordsOf(const std::string& installDir) {
    std::string instPath, dataPath, displayName;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
    EXPECT_EQ(installDir, instPath);
    // The user's local application-data folder, with one trailing backslash.
    char localAppData[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(NULL, localAppData, CSIDL_LOCAL_APPDATA, FALSE));
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "DataPath", dataPath));
    EXPECT_EQ(std::string(localAppData) + "\\", dataPath);
    EXPECT_TRUE(readRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName", displayName));
    EXPECT_EQ(expectedGameTitle(), displayName);
}

TEST(Installation, PressedThroughWithTheDefaultTypeAndDestination) {
    ASSERT_TRUE(writeDisc('D', discWithShortcuts()));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);
    EXPECT_EQ(programFilesFolder(), controlText(wizard, IDC_DEST_EDIT));

    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, finishedText())) << controlText(wizard, IDC_INFO);
    EXPECT_EQ("完了", controlText(wizard, IDOK));
    EXPECT_TRUE(controlEnabled(wizard, IDOK));
    EXPECT_FALSE(controlEnabled(wizard, IDC_BACK));
    EXPECT_FALSE(controlEnabled(wizard, IDCANCEL));
    EXPECT_FALSE(controlVisible(wizard, IDC_DEST_EDIT));
    EXPECT_FALSE(controlVisible(wizard, IDC_BROWSE));
    EXPECT_FALSE(controlVisible(wizard, IDC_DEST_PREVIEW));
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(wizard, NULL), &thread));
    if (thread.hwndFocus == NULL) {
        // Wine has no foreground lock: the Explorer window that the
        // desktop's shell opens on the Start-menu folder may appear after
        // the finish page and take the activation, which Windows refuses a
        // program in the background. Activated again, the finish page has
        // its focus on Finish.
        HWND foreground = GetForegroundWindow();
        DWORD foregroundProcess = 0;
        GetWindowThreadProcessId(foreground, &foregroundProcess);
        ASSERT_NE(setup.id, foregroundProcess) << "the wizard's own thread lost its focus";
        SetForegroundWindow(wizard);
        // The activation reaches the wizard's thread through its queue.
        for (DWORD waited = 0; waited < kEventTimeoutMs && thread.hwndFocus == NULL; waited += 50) {
            Sleep(50);
            ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(wizard, NULL), &thread));
        }
    }
    EXPECT_EQ(GetDlgItem(wizard, IDOK), thread.hwndFocus);
    // The finish page waits for the user.
    expectNoBoxOnceSettled(setup, wizard);
    EXPECT_TRUE(isRunning(setup));
    // The Explorer window on the Start-menu folder, its path quoted: started
    // by the setup, or for it by the desktop's shell (started_programs.h).
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    std::string explorer = std::string(windows) + "\\explorer.exe";
    std::string folder = "\"" + startMenuFolder() + "\"";
    std::vector<std::string> started = childCommandLines(setup);
    std::vector<std::string> prefix = prefixCommandLines();
    EXPECT_TRUE(std::find(started.begin(), started.end(), explorer + " " + folder) != started.end() ||
                std::find(prefix.begin(), prefix.end(), shellCommandLine(explorer, folder)) != prefix.end())
        << "started: " << ::testing::PrintToString(started) << " in the prefix: " << ::testing::PrintToString(prefix);

    pressButton(wizard, IDOK);
    EXPECT_EQ(1, waitForExit(setup));

    // The folder GAME is the first item: its contents become installDir.
    std::string installDir = defaultInstallDir();
    std::vector<std::string> expected = {"DATA\\DATA.BIN", "README.TXT", "setup.dll"};
    EXPECT_EQ(expected, listFiles(installDir));
    expectShortcutsOf(installDir);
    expectRecordsOf(installDir);
}

// On the finish page Cancel is disabled, but the dialog manager still turns
// Esc and the close command into a cancel; neither may throw the finished
// installation away.
TEST(Installation, EscAndTheCloseCommandOnTheFinishPageLeaveOnlyFinish) {
    ASSERT_TRUE(writeDisc('D', discWithShortcuts()));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, finishedText())) << controlText(wizard, IDC_INFO);
    ASSERT_FALSE(controlEnabled(wizard, IDCANCEL));

    pressKey(wizard, VK_ESCAPE);
    sendCloseCommand(wizard);
    // Finish is queued behind the key and the cancel that the close command
    // posted, so both have been handled when it arrives.
    pressButton(wizard, IDOK);
    std::string box;
    EXPECT_TRUE(endsWithoutMessageBox(setup, &box)) << box;
    EXPECT_EQ(1, waitForExit(setup));

    std::string installDir = defaultInstallDir();
    std::vector<std::string> expected = {"DATA\\DATA.BIN", "README.TXT", "setup.dll"};
    EXPECT_EQ(expected, listFiles(installDir));
    expectShortcutsOf(installDir);
    expectRecordsOf(installDir);
}

TEST(Installation, AutoAdvanceFinishesByItself) {
    ASSERT_TRUE(writeDisc('D', discWithShortcuts()));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    EXPECT_EQ(1, waitForExit(setup));

    std::string installDir = defaultInstallDir();
    EXPECT_EQ(1000, fileSize(joinWindowsPath(installDir, "README.TXT")));
    EXPECT_EQ(4096, fileSize(joinWindowsPath(installDir, "DATA\\DATA.BIN")));
    expectShortcutsOf(installDir);
    expectRecordsOf(installDir);
}

} // namespace
