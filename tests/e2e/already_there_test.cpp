// Nothing to install: another copy of the setup or the game is running, or
// the game is recorded as installed. The run then ends with 1 without a
// wizard of its own.
#include "install_helpers.h"
#include "started_programs.h"
#include "steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace e2e;

namespace {

TEST(SecondStart, BringsTheOpenWizardToTheFrontAndEndsWithOne) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess first;
    ASSERT_TRUE(startSetup(first, ""));
    HWND wizard = waitForWizard(first);
    ASSERT_NE(nullptr, wizard);
    // Hidden, the wizard can only come back through the second start. But
    // the dialog manager shows a modal dialog once more (SW_SHOWNORMAL) the
    // first time its queue runs empty, which may come after a hide from
    // outside; no event marks that moment. Once the wizard has handled what
    // was posted after the hide, its queue has run empty: a hide that then
    // still holds stays. A cross-process ShowWindow is carried out by the
    // wizard's own thread before it returns.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ShowWindow(wizard, SW_HIDE);
        ASSERT_TRUE(settleDialog(wizard));
        if (!IsWindowVisible(wizard)) break;
    }
    ASSERT_FALSE(IsWindowVisible(wizard));

    SetupProcess second;
    ASSERT_TRUE(startSetup(second, ""));
    EXPECT_EQ(1, waitForExit(second));

    // The activation reaches the wizard's thread as a message of its own.
    ASSERT_TRUE(settleDialog(wizard));
    EXPECT_TRUE(IsWindowVisible(wizard));
    EXPECT_EQ(wizard, GetForegroundWindow());
    EXPECT_TRUE(isRunning(first));
    cancelWizardExpectingInterruption(first, wizard);
}

// A stand-in for the running game: a hidden window of the given class and
// title on a thread of its own that answers the setup's messages.
struct RunningGame {
    std::atomic<HWND> window{NULL};
    std::atomic<DWORD> threadId{0};
    std::thread thread;
    RunningGame(const std::string& className, const std::string& title) {
        thread = std::thread([this, className, title] {
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.hInstance = GetModuleHandleA(NULL);
            windowClass.lpszClassName = className.c_str();
            RegisterClassA(&windowClass);
            HWND created = CreateWindowA(className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, NULL,
                                         NULL, windowClass.hInstance, NULL);
            threadId = GetCurrentThreadId();
            window = created;
            MSG message;
            while (GetMessageA(&message, NULL, 0, 0) > 0) DispatchMessageA(&message);
            DestroyWindow(created);
        });
        while (threadId == 0) Sleep(5);
    }
    ~RunningGame() {
        PostThreadMessageA(threadId, WM_QUIT, 0, 0);
        thread.join();
    }
};

struct GameWindowCase {
    const char* name;
    const char* gameClass; // GameClass in SETUP.INI, empty: not given
};

class RunningGameFound : public ::testing::TestWithParam<GameWindowCase> {};

TEST_P(RunningGameFound, IsShownInsteadOfTheWizard) {
    SetupIni ini = defaultSetupIni();
    std::string className = expectedGameTitle();
    if (GetParam().gameClass[0] != '\0') {
        ini.set("GameClass", GetParam().gameClass);
        className = GetParam().gameClass;
    }
    ASSERT_TRUE(writeDisc('D', ini));
    RunningGame game(className, expectedGameTitle());
    ASSERT_NE(nullptr, game.window.load());
    ASSERT_FALSE(IsWindowVisible(game.window));

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    EXPECT_EQ(1, waitForExit(setup));
    EXPECT_TRUE(IsWindowVisible(game.window));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunningGameFound,
                         ::testing::Values(GameWindowCase{"ByGameClass", "TestGameWindow"},
                                           GameWindowCase{"ByTitleAsClass", ""}),
                         [](const ::testing::TestParamInfo<GameWindowCase>& info) {
                             return std::string(info.param.name);
                         });

const char kGameKey[] = "Software\\Maker\\Game";
// A folder with blanks, as under Program Files, that ends in a double-byte
// character whose second byte is 0x5C (ソ).
const char kInstalledFolder[] = "C:\\Program Files\\Maker Game\\夏色ソ";

struct GameProgram {
    const char* name;
    const char* gameExe;   // GameExe in SETUP.INI
    const char* file;      // the program installed for it
    const char* shellFile; // the name the desktop's shell is handed for it
};

class InstalledGameStart : public ::testing::TestWithParam<GameProgram> {};

TEST_P(InstalledGameStart, IsStartedFromAFolderWithBlanksInsteadOfTheWizard) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("GameExe", GetParam().gameExe)));
    std::string game = std::string(kInstalledFolder) + "\\" + GetParam().file;
    // Programs at the blanks of the path, which an unquoted command line
    // would start first.
    const std::string decoys[] = {"C:\\Program.exe", "C:\\Program Files\\Maker.exe"};
    ASSERT_TRUE(installMarker(game));
    for (const std::string& decoy : decoys) ASSERT_TRUE(installMarker(decoy));
    ASSERT_TRUE(writeRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", kInstalledFolder));
    ASSERT_TRUE(makeFolders("C:\\setup-here"));

    SetupProcess setup;
    SetupStart start;
    start.workingFolder = "C:\\setup-here";
    ASSERT_TRUE(startSetup(setup, start));
    EXPECT_EQ(1, waitForExit(setup));

    ASSERT_TRUE(waitForFile(game + ".ran")) << "the game was not started";
    MarkerRun ran = markerRun(game);
    ASSERT_TRUE(ran.ran);
    // No arguments either way; the shell is handed the file the setup found
    // for GameExe.
    if (startedBySetup(ran, setup))
        EXPECT_EQ("\"" + std::string(kInstalledFolder) + "\\" + GetParam().gameExe + "\"", ran.commandLine);
    else
        EXPECT_EQ(shellCommandLine(std::string(kInstalledFolder) + "\\" + GetParam().shellFile, ""), ran.commandLine);
    EXPECT_EQ(kInstalledFolder, ran.folder) << "the game starts in its installation folder";
    EXPECT_EQ(kShownNormally, ran.show);
    for (const std::string& decoy : decoys) EXPECT_FALSE(fileExists(decoy + ".ran")) << decoy << " was started";
}

// A GameExe without extension is found as the system finds a command: with
// .EXE added (the setup adds it itself for the shell, as ".exe").
INSTANTIATE_TEST_SUITE_P(Cases, InstalledGameStart,
                         ::testing::Values(GameProgram{"WithExtension", "GAME.EXE", "GAME.EXE", "GAME.EXE"},
                                           GameProgram{"WithoutExtension", "SONATA", "SONATA.EXE", "SONATA.exe"}),
                         [](const ::testing::TestParamInfo<GameProgram>& info) {
                             return std::string(info.param.name);
                         });

TEST(InstalledGame, IsStartedBeforeTheSizesAreMeasured) {
    // A listed folder that is missing from the disc would end the
    // measurement with a message; the game is started before it.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "SETUP.INI"),
                               defaultSetupIni().set("InstallFiles0", "GAME,MISSING").text()));
    std::string folder = "C:\\Program Files\\Maker\\Installed";
    std::string game = folder + "\\GAME.EXE";
    ASSERT_TRUE(installMarker(game));
    ASSERT_TRUE(writeRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", folder));

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    std::string window;
    EXPECT_TRUE(endsWithoutWindow(setup, &window)) << window;
    EXPECT_EQ(1, waitForExit(setup));
    EXPECT_TRUE(waitForFile(game + ".ran")) << "the game was not started";
}

// A game whose program is gone is not installed: the next run opens the
// wizard as on a first installation and installs it again, after which the
// run after that starts it, in its own folder.
struct GoneCase {
    const char* name;
    bool folderDeleted; // else only the program is gone (quarantined)
};

class GameWhoseProgramIsGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(GameWhoseProgramIsGone, IsInstalledAgainAndThenStarted) {
    // A game of each case's own: the cases share the prefix.
    const std::string gameDir = GetParam().name;
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("GameDir", gameDir)));
    ASSERT_TRUE(installMarker(joinWindowsPath(discFolder('D'), "GAME\\GAME.EXE")));
    const std::string installDir =
        joinWindowsPath(joinWindowsPath(install_test::programFilesFolder(), "Maker"), gameDir);
    const std::string game = joinWindowsPath(installDir, "GAME.EXE");
    std::vector<std::string> otherGames = install_test::knownGames();
    {
        SetupProcess first;
        ASSERT_TRUE(startSetup(first, "/a"));
        ASSERT_EQ(1, waitForExit(first));
        ASSERT_TRUE(fileExists(game));
    }
    if (GetParam().folderDeleted)
        ASSERT_TRUE(deleteTree(installDir));
    else
        ASSERT_TRUE(DeleteFileA(game.c_str()));
    std::string recorded;
    ASSERT_TRUE(readRegistryString(HKEY_CURRENT_USER, "Software\\Maker\\" + gameDir, "InstPath", recorded));
    EXPECT_EQ(installDir, recorded) << "the records stay";

    {
        SetupProcess again;
        ASSERT_TRUE(startSetup(again, ""));
        HWND wizard = install_test::walkToDestinationPage(again);
        ASSERT_NE(nullptr, wizard) << "the missing game was taken for installed";
        pressButton(wizard, IDOK);
        ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, install_test::finishedText()))
            << controlText(wizard, IDC_INFO);
        pressButton(wizard, IDOK);
        EXPECT_EQ(1, waitForExit(again));
    }
    ASSERT_TRUE(fileExists(game)) << "not installed again";
    EXPECT_FALSE(fileExists(game + ".ran")) << "the game was started by the installation";
    // Registered once: the registration the old records named has gone.
    std::string id;
    ASSERT_TRUE(readRegistryBinary(HKEY_CURRENT_USER, "Software\\Maker\\" + gameDir, "GUIDGameExplorerInstall", id));
    otherGames.push_back(install_test::guidText(id));
    std::sort(otherGames.begin(), otherGames.end());
    std::vector<std::string> games = install_test::knownGames();
    std::sort(games.begin(), games.end());
    EXPECT_EQ(otherGames, games);

    // Installed again, it is started as before, in its own folder.
    ASSERT_TRUE(makeFolders("C:\\setup-here"));
    SetupProcess later;
    SetupStart start;
    start.workingFolder = "C:\\setup-here";
    ASSERT_TRUE(startSetup(later, start));
    std::string window;
    EXPECT_TRUE(endsWithoutWindow(later, &window)) << window;
    EXPECT_EQ(1, waitForExit(later));
    ASSERT_TRUE(waitForFile(game + ".ran")) << "the game was not started";
    MarkerRun ran = markerRun(game);
    ASSERT_TRUE(ran.ran);
    EXPECT_EQ(installDir, ran.folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameWhoseProgramIsGone,
                         ::testing::Values(GoneCase{"FolderDeleted", true}, GoneCase{"ProgramGone", false}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

TEST(InstalledGame, KeyWithoutInstPathOpensTheWizard) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(writeRegistryString(HKEY_CURRENT_USER, kGameKey, "InstMode", "0"));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    cancelWizardExpectingInterruption(setup, wizard);
}

} // namespace
