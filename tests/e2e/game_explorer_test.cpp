// The Game Explorer registration as the user's machine keeps it: Wine's
// Game Explorer registers the game from the game definition binary
// setup.dll that the fixture discs carry, the Play task appears below the
// local application-data folder, and a later failure removes the
// registration again. The lookup's diagnostics are read as a debugger
// receives them; its games list comes from a stand-in for WMI, since
// Wine's WMI has no games namespace.
#include "install_helpers.h"
#include "made_game_definition.h"

#include <objbase.h>
#include <shlobj.h>

using namespace e2e;
using namespace install_test;

namespace {

const char kSkipped[] = "ゲームエクスプローラへの登録に失敗したので処理をスキップします";
const char kGameExplorerServer[] = "Software\\Classes\\CLSID\\{9A5EA990-3034-4D6F-9128-01F3C61022BC}\\InprocServer32";
const char kWbemLocatorServer[] = "Software\\Classes\\CLSID\\{4590F811-1D3A-11D0-891F-00AA004B2E24}\\InprocServer32";

// What Wine's Game Explorer recorded for the instance id: the scope's key
// (a user's SID for the current user, "Games" for all users) and the paths
// that AddGame was given.
struct GameRecord {
    std::string scopeKey, installDir, definitionPath;
};

bool readGameRecord(const std::string& id, GameRecord& record) {
    GameUxKey gameUx;
    for (const std::string& user : subkeys(gameUx.key, "")) {
        std::string game = user + "\\" + id;
        if (!readRegistryString(gameUx.key, game, "ConfigApplicationPath", record.installDir)) continue;
        record.scopeKey = user;
        return readRegistryString(gameUx.key, game, "ConfigGDFBinaryPath", record.definitionPath);
    }
    return false;
}

std::string playTaskPath(const std::string& id) {
    return joinWindowsPath(gameExplorerFolder(), id + "\\PlayTasks\\0\\Play.lnk");
}

void expectPlayTask(const std::string& id) {
    ShortcutInfo play;
    ASSERT_TRUE(readShortcut(playTaskPath(id), play)) << playTaskPath(id);
    EXPECT_EQ(joinWindowsPath(defaultInstallDir(), "GAME.EXE"), play.target);
    EXPECT_EQ("プレイ", play.description);
    EXPECT_EQ("", play.iconPath);
    EXPECT_EQ("", play.arguments);
}

bool startUnderDebugger(SetupProcess& setup, const char* program = NULL) {
    SetupStart start;
    if (program != NULL) start.program = windowsPathOf(program);
    start.arguments = "/a";
    start.debugged = true;
    return startSetup(setup, start);
}

bool removeGameDefinitionFromDisc() {
    return DeleteFileA(joinWindowsPath(discFolder('D'), "GAME\\setup.dll").c_str()) != 0;
}

TEST(GameExplorer, FreshInstallationRegistersTheGameAndWritesItsPlayTask) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess setup;
    ASSERT_TRUE(startUnderDebugger(setup));
    EXPECT_EQ(1, waitForExit(setup));

    std::string bytes;
    ASSERT_TRUE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", bytes));
    ASSERT_EQ(16u, bytes.size());
    std::string id = guidText(bytes);
    EXPECT_EQ(std::vector<std::string>{id}, knownGames());
    GameRecord record;
    ASSERT_TRUE(readGameRecord(id, record));
    EXPECT_EQ(0u, record.scopeKey.find("S-1-")) << record.scopeKey;
    EXPECT_EQ(defaultInstallDir(), record.installDir);
    EXPECT_EQ(joinWindowsPath(defaultInstallDir(), "setup.dll"), record.definitionPath);
    expectPlayTask(id);
    // AddGame succeeded: the WMI lookup never ran.
    EXPECT_TRUE(debugOutput(setup).empty());
}

// What Wine's Game Explorer recorded for the instance id under the name.
bool readGameValue(const std::string& id, const std::string& name, std::string& value) {
    GameUxKey gameUx;
    for (const std::string& user : subkeys(gameUx.key, ""))
        if (readRegistryString(gameUx.key, user + "\\" + id, name, value)) return true;
    return false;
}

// An edition's own setup.dll from scripts/make-game-definition.sh, whose
// title holds the characters XML gives a meaning: the document stays
// readable, and the game is registered under the title as given.
TEST(GameExplorer, ADefinitionMadeForAnEditionRegistersTheGameUnderItsTitle) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(CopyFileA(windowsPathOf(MADE_GAME_DEFINITION_PATH).c_str(),
                          joinWindowsPath(discFolder('D'), "GAME\\setup.dll").c_str(), FALSE));
    SetupProcess setup;
    ASSERT_TRUE(startUnderDebugger(setup));
    EXPECT_EQ(1, waitForExit(setup));

    std::string bytes, title;
    ASSERT_TRUE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", bytes));
    std::string id = guidText(bytes);
    EXPECT_EQ(std::vector<std::string>{id}, knownGames());
    ASSERT_TRUE(readGameValue(id, "Title", title));
    EXPECT_EQ(MADE_GAME_DEFINITION_TITLE, title);
    EXPECT_TRUE(debugOutput(setup).empty());
}

TEST(GameExplorer, WithoutGameExplorerNothingIsRegisteredAndNothingShown) {
    // Game Explorer's class names a server that is not there, so the probe
    // at start-up cannot create the object.
    ASSERT_TRUE(writeRegistryString(HKEY_LOCAL_MACHINE, kGameExplorerServer, "", "C:\\nowhere\\none.dll"));
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess setup;
    ASSERT_TRUE(startUnderDebugger(setup));
    // With /a, any box would keep the run from ending.
    EXPECT_EQ(1, waitForExit(setup));

    std::string instPath, bytes;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
    EXPECT_FALSE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", bytes));
    EXPECT_TRUE(knownGames().empty());
    EXPECT_FALSE(folderExists(gameExplorerFolder()));
    // The lookup never ran.
    EXPECT_TRUE(debugOutput(setup).empty());
}

TEST(GameExplorer, FailureAfterTheRegistrationRemovesIt) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess setup;
    // The update step fails after the registry records were written.
    ASSERT_TRUE(startUnderDebugger(setup, DAMAGED_ARCHIVE_EDITION_PATH));
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ("RESOURCE READ ERROR", box.text);
    // Registered by now, and the game's key holds the instance's id, kept
    // there the moment the registration handed it out (the records are
    // written only after the corrected files).
    std::string bytes;
    ASSERT_TRUE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", bytes));
    std::string id = guidText(bytes);
    EXPECT_EQ(std::vector<std::string>{id}, knownGames());
    answerMessageBox(box, IDOK);
    expectInterruptedRun(setup);

    EXPECT_TRUE(knownGames().empty());
    EXPECT_FALSE(folderExists(gameExplorerFolder())) << "the Play task stayed";
    expectRecordsGone();
}

TEST(GameExplorer, FailureBeforeTheRegistrationLeavesGameExplorerUntouched) {
    // The second item asks for disc 2, and the prompt is cancelled.
    ASSERT_TRUE(
        writeDisc('D', defaultSetupIni().set("InstallFiles0", "GAME,2:DATA2").set("DiskCheckFile2", "DISC2.TAG")));
    SetupProcess setup;
    ASSERT_TRUE(startUnderDebugger(setup));
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ("「" + expectedGameTitle() + "」ディスク 2 を入れて下さい", box.text);
    answerMessageBox(box, IDCANCEL);
    expectInterruptedRun(setup);
    EXPECT_TRUE(knownGames().empty());
    EXPECT_FALSE(folderExists(gameExplorerFolder()));
    EXPECT_TRUE(debugOutput(setup).empty());
}

TEST(GameExplorer, WithoutTheGameDefinitionTheBoxAppearsOnceAndTheInstallationGoesOn) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(removeGameDefinitionFromDisc());
    SetupProcess setup;
    ASSERT_TRUE(startUnderDebugger(setup));
    expectErrorBox(setup, kSkipped);
    EXPECT_EQ(1, waitForExit(setup));

    std::string instPath, bytes;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
    EXPECT_FALSE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", bytes));
    EXPECT_TRUE(knownGames().empty());
    EXPECT_FALSE(folderExists(gameExplorerFolder()));
    // Wine's WMI has no games namespace.
    EXPECT_EQ(std::vector<std::string>{"Could not connect to Game WMI namespace.  Error Code = 0x8004100e\n"},
              debugOutput(setup));
}

// Puts the WMI stand-in in place of Wine's locator, listing games.
void installWmiStandIn(const std::string& games) {
    char work[MAX_PATH] = {};
    ASSERT_NE(0u, GetEnvironmentVariableA("SETUP_TEST_WORK", work, sizeof work));
    std::string folder = joinWindowsPath(windowsPathOf(work), "wmi");
    std::string dll = joinWindowsPath(folder, "wbem_standin.dll");
    std::string bytes;
    ASSERT_TRUE(readFileBytes(windowsPathOf(WBEM_STANDIN_PATH), bytes));
    ASSERT_TRUE(writeFileBytes(dll, bytes));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(folder, "games.txt"), games));
    ASSERT_TRUE(writeRegistryString(HKEY_LOCAL_MACHINE, kWbemLocatorServer, "", dll));
    ASSERT_TRUE(writeRegistryString(HKEY_LOCAL_MACHINE, kWbemLocatorServer, "ThreadingModel", "Both"));
}

struct LookupCase {
    std::string games;      // the stand-in's list
    std::string expectedId; // empty: no game found, the box appears
    std::vector<std::string> expectedDiagnostics;
};

std::vector<LookupCase> lookupCases() {
    std::string title = expectedGameTitle();
    return {
        {"Other\t{0F0E0D0C-0B0A-0908-0706-050403020100}\t2\n" + title +
             "\t{11223344-5566-7788-99AA-BBCCDDEEFF00}\t2\n" + title +
             "\t{a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90}\t3\n"
             "Other\t{0F0E0D0C-0B0A-0908-0706-050403020100}\t~\n"
             "!\t{22222222-2222-2222-2222-222222222222}\t2\n" +
             title + "\t!\t2\n" + title +
             "\t{33333333-3333-3333-3333-333333333333}\t!\n"
             "!next\n" +
             title +
             "\t{44444444-4444-4444-4444}\t2\n"
             "#5\t{55555555-5555-5555-5555-555555555555}\t2\n" +
             title + "\t#7\t2\n",
         "{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}",
         {"Game: Other, {0F0E0D0C-0B0A-0908-0706-050403020100}, 2\n",
          "Game: " + title + ", {11223344-5566-7788-99AA-BBCCDDEEFF00}, 2\n",
          "Game: " + title + ", {a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90}, 3\n",
          "Game: Other, {0F0E0D0C-0B0A-0908-0706-050403020100}, 0\n", "Failure getting game name for this game.\n",
          "Failure getting game instance ID for this game.\n", "Failure getting game install scope for this game.\n",
          "Failure in Enumerator: Error 0x80041001\n", "Game: " + title + ", {44444444-4444-4444-4444}, 2\n"}},
        {"Other\t{0F0E0D0C-0B0A-0908-0706-050403020100}\t2\n" + title +
             "x\t{11223344-5566-7788-99AA-BBCCDDEEFF00}\t2\n" + title + "\t{11223344-5566-7788-99AA-BBCCDDEEFF0}\t2\n",
         "",
         {"Game: Other, {0F0E0D0C-0B0A-0908-0706-050403020100}, 2\n",
          "Game: " + title + "x, {11223344-5566-7788-99AA-BBCCDDEEFF00}, 2\n",
          "Game: " + title + ", {11223344-5566-7788-99AA-BBCCDDEEFF0}, 2\n"}},
    };
}

// A disc without the game definition binary, so that AddGame fails and the
// lookup asks the stand-in.
void runLookupCase(const LookupCase& c) {
    ASSERT_NO_FATAL_FAILURE(installWmiStandIn(c.games));
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(removeGameDefinitionFromDisc());
    SetupProcess setup;
    ASSERT_TRUE(startUnderDebugger(setup));
    if (c.expectedId.empty()) expectErrorBox(setup, kSkipped);
    EXPECT_EQ(1, waitForExit(setup));

    std::string bytes;
    if (c.expectedId.empty()) {
        EXPECT_FALSE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", bytes));
        EXPECT_FALSE(folderExists(gameExplorerFolder()));
    } else {
        ASSERT_TRUE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", bytes));
        EXPECT_EQ(c.expectedId, guidText(bytes));
        expectPlayTask(c.expectedId);
    }
    EXPECT_EQ(c.expectedDiagnostics, debugOutput(setup));
}

TEST(GameExplorerLookup, TheLastGameOfTheTitleWinsAndUnreadableGamesArePassedOver) {
    runLookupCase(lookupCases()[0]);
}

TEST(GameExplorerLookup, NoGameOfTheTitleShowsTheBox) {
    runLookupCase(lookupCases()[1]);
}

} // namespace
