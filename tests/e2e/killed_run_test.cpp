// A run ended from outside (the task manager, a crash, the power) at each
// moment of the installation, then the setup started again on the same
// disc: the first run must never have counted the game as installed, so
// the second installs it again, and ends with a whole installation: every
// file of the type with the disc's bytes, every corrected file, every
// record, one Start-menu folder with its shortcuts, one Game Explorer
// registration with its Play task.
//
// The driver is the first run's debugger and ends it the moment its thread
// enters a function of the setup (found in the executable's symbol table),
// so each row hits its moment exactly, whatever the machine's load.
#include "install_helpers.h"

#include <algorithm>
#include <iostream>
#include <random>
#include <regex>

using namespace e2e;
using namespace install_test;

namespace {

struct KillPoint {
    const char* name;     // the test's name
    const char* moment;   // what the run has done when it is ended
    const char* function; // the setup's function it is ended at the entry of
    int hit;
    // Or, once in that function, as it calls the system's function with
    // this text for its second argument.
    const char* call = "";
    const char* callText = "";
    // Or with this number for its second argument.
    int callNumber = -1;
    // Ended at a rename: the name whose fresh file (NAME.PID.N) the run
    // leaves beside it.
    const char* freshLeftBeside = "";
};

// The run of the table's disc, in order: copyWithShell for GAME and MOVIE;
// the shortcuts Web.url (createUrlShortcut) and ゲーム.lnk
// (createLinkShortcut 1); addGameToExplorer, createPlayTask and its Play.lnk
// (createLinkShortcut 2); applyEmbeddedUpdate, which extracts UPDATE.INI
// (extractArchiveMember 1), README.TXT (2) and ソフト\MANUAL.TXT (3); then
// the uninstall entry and the game's key, whose values go to the registry
// one RegSetValueExA at a time. Each file the run writes outside the copy
// is written whole under a fresh name beside its own and then renamed over
// it (SetFileInformationByHandle with FileRenameInfo).
const KillPoint kKillPoints[] = {
    {"CopyBetweenItems", "GAME is copied, MOVIE is not", "copyWithShell", 2},
    {"ShortcutRename", "Web.url is written whole under its fresh name and not renamed", "createUrlShortcut", 1,
     "SetFileInformationByHandle", "", FileRenameInfo, "Web.url"},
    {"Shortcuts", "the Start-menu folder and Web.url are made, ゲーム.lnk is not", "createLinkShortcut", 1},
    {"RegistrationBeforeAddGame", "the shortcuts are made, the game is not registered", "addGameToExplorer", 1},
    {"RegistrationIdNotKept", "the game is registered, its id is not kept", "recordGameInstanceId", 1},
    {"RegistrationBeforePlayTask", "the game is registered, its Play task is not written", "createPlayTask", 1},
    {"PlayTaskFolderMade", "the Play task's folders are made, Play.lnk is not", "createLinkShortcut", 2},
    {"PlayTaskRename", "Play.lnk is written whole under its fresh name and not renamed", "createPlayTask", 1,
     "SetFileInformationByHandle", "", FileRenameInfo, "Play.lnk"},
    {"UpdateBeforeItStarts", "the registration is complete, no file is corrected", "applyEmbeddedUpdate", 1},
    {"FirstCorrectedFile", "UPDATE.INI is extracted, README.TXT is not corrected", "extractArchiveMember", 2},
    {"CorrectedFileRename", "README.TXT's correction is written whole under its fresh name and not renamed",
     "extractArchiveMember", 2, "SetFileInformationByHandle", "", FileRenameInfo, "README.TXT"},
    {"SecondCorrectedFile", "README.TXT is corrected, ソフト\\MANUAL.TXT is not", "extractArchiveMember", 3},
    {"UninstallEntry", "every file is in place, no record is written", "writeUninstallKey", 1},
    {"GameKey", "the uninstall entry is written, the game's key is not", "writeProductKey", 1},
    // Its last value but InstPath, as the registry is asked to write it.
    {"GameKeyBeforeInstPath", "the game's key holds every value but its instance id and InstPath", "writeProductKey", 1,
     "RegSetValueExA", "GUIDGameExplorerInstall"},
};

void PrintTo(const KillPoint& point, std::ostream* out) {
    *out << point.function << " #" << point.hit;
    if (point.callNumber != -1)
        *out << ", " << point.call << "(…, " << point.callNumber << ")";
    else if (point.call[0] != '\0')
        *out << ", " << point.call << "(…, \"" << point.callText << "\")";
}

std::string fixture(const std::string& relative) {
    return joinWindowsPath(windowsPathOf(E2E_FIXTURES_FOLDER), relative);
}

std::string fileBytes(const std::string& path) {
    std::string bytes;
    readFileBytes(path, bytes);
    return bytes;
}

// Two items, two kinds of shortcut, and the folder ソフト in GAME that the
// edition's corrected ソフト\MANUAL.TXT goes into.
SetupIni killTableDisc() {
    return defaultSetupIni()
        .set("InstallFiles0", "GAME,MOVIE")
        .set("Shortcuts", "2")
        .set("Shortcut0", "http://example.com/,Web")
        .set("Shortcut1", "GAME.EXE,ゲーム");
}

// Installed file (relative to installDir) -> the file whose bytes it must hold.
std::vector<std::pair<std::string, std::string>> expectedFiles() {
    std::string disc = discFolder('D');
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& file : listFiles(joinWindowsPath(disc, "GAME")))
        files.emplace_back(file, joinWindowsPath(disc, "GAME\\" + file));
    for (const std::string& file : listFiles(joinWindowsPath(disc, "MOVIE")))
        files.emplace_back("MOVIE\\" + file, joinWindowsPath(disc, "MOVIE\\" + file));
    for (auto& file : files)
        if (file.first == "README.TXT") file.second = fixture("update-test\\README.TXT");
    files.emplace_back("ソフト\\MANUAL.TXT", fixture("update-test\\MANUAL.TXT"));
    std::sort(files.begin(), files.end());
    return files;
}

void expectCompleteInstallation() {
    std::string installDir = defaultInstallDir();
    std::vector<std::string> installed = listFiles(installDir);
    std::vector<std::string> expectedNames;
    for (const auto& file : expectedFiles()) {
        expectedNames.push_back(file.first);
        EXPECT_TRUE(fileBytes(joinWindowsPath(installDir, file.first)) == fileBytes(file.second))
            << file.first << " does not hold the bytes of " << file.second;
    }
    EXPECT_EQ(expectedNames, installed);

    std::string instPath, dataPath, mode, id, title, uninstaller;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
    EXPECT_EQ(installDir, instPath);
    EXPECT_TRUE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "InstMode", mode));
    EXPECT_EQ(std::string(4, '\0'), mode);
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "DataPath", dataPath));
    EXPECT_TRUE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", id));
    EXPECT_TRUE(readRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName", title));
    EXPECT_EQ(expectedGameTitle(), title);
    EXPECT_TRUE(readRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString", uninstaller));
    EXPECT_EQ("\"" + joinWindowsPath(installDir, "UNINST.EXE") + "\"", uninstaller);

    EXPECT_EQ((std::vector<std::string>{"Web.url", "ゲーム.lnk"}), listFiles(startMenuFolder()));
    ShortcutInfo game;
    EXPECT_TRUE(readShortcut(joinWindowsPath(startMenuFolder(), "ゲーム.lnk"), game));
    EXPECT_EQ(joinWindowsPath(installDir, "GAME.EXE"), game.target);

    // One registration, the one the records name, with its Play task, and
    // no folder of another instance beside it.
    std::string instance = guidText(id);
    EXPECT_EQ(std::vector<std::string>{instance}, knownGames());
    EXPECT_EQ(std::vector<std::string>{instance + "\\PlayTasks\\0\\Play.lnk"}, listFiles(gameExplorerFolder()));
    ShortcutInfo play;
    EXPECT_TRUE(readShortcut(joinWindowsPath(gameExplorerFolder(), instance + "\\PlayTasks\\0\\Play.lnk"), play));
    EXPECT_EQ(joinWindowsPath(installDir, "GAME.EXE"), play.target);
}

// Whether a fresh file of name stands in the installation, the Start-menu
// folder or below the Play tasks' folder.
bool freshFileStandsBeside(const std::string& name) {
    for (const std::string& folder : {defaultInstallDir(), startMenuFolder(), gameExplorerFolder()})
        for (const std::string& file : listFiles(folder)) {
            size_t nameAt = file.rfind('\\') == std::string::npos ? 0 : file.rfind('\\') + 1;
            if (file.compare(nameAt, name.size() + 1, name + ".") == 0) return true;
        }
    return false;
}

// The table's disc; for a rollback round MOVIE is disc 2's, and disc 2 is
// not in the drive until the run again: its check file is then put on the
// disc, which holds every disc's items.
bool writeRoundDisc(bool rollback) {
    SetupIni ini = killTableDisc();
    if (rollback) ini.set("InstallFiles0", "GAME,2:MOVIE").set("DiskCheckFile2", "DISC2.TAG");
    return writeDisc('D', ini) &&
           writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\ソフト\\OLD.TXT"), "old manual\r\n");
}

// The update edition run again with /a: it ends with its wizard finished
// and no box.
void runAgainToTheFinishedWizard() {
    SetupProcess again;
    SetupStart start;
    start.program = windowsPathOf(UPDATE_TEST_EDITION_PATH);
    start.arguments = "/a";
    ASSERT_TRUE(startSetup(again, start));
    std::string box;
    EXPECT_TRUE(endsWithoutMessageBox(again, &box)) << box;
    EXPECT_EQ(1, waitForExit(again));
}

// The update edition started with /a under the driver, to be ended on
// entry to function.
SetupStart runEndedAt(const char* function) {
    SetupStart start;
    start.program = windowsPathOf(UPDATE_TEST_EDITION_PATH);
    start.arguments = "/a";
    start.debugged = true;
    start.killAtFunction = function;
    return start;
}

class KilledRun : public ::testing::TestWithParam<KillPoint> {
  protected:
    // The rows run one after another in one prefix: each starts on a
    // machine without the game.
    void SetUp() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Maker");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kGameUxKey);
        for (const std::string& folder :
             {joinWindowsPath(programFilesFolder(), "Maker"), startMenuFolder(), gameExplorerFolder()})
            ASSERT_TRUE(deleteTree(folder)) << folder;
    }
};

TEST_P(KilledRun, TheNextRunInstallsAgainAndEndsComplete) {
    const KillPoint& point = GetParam();
    ASSERT_TRUE(writeRoundDisc(false));
    {
        SetupProcess first;
        SetupStart start = runEndedAt(point.function);
        start.killAtHit = point.hit;
        start.killAtCall = point.call;
        start.killAtCallText = point.callText;
        start.killAtCallNumber = point.callNumber;
        ASSERT_TRUE(startSetup(first, start));
        ASSERT_EQ(kEndedAtKillPoint, waitForExit(first)) << "the run did not reach " << point.moment;
        // Ended there, it never counted the game as installed.
        std::string instPath;
        EXPECT_FALSE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath)) << point.moment;
        if (point.freshLeftBeside[0] != '\0') {
            EXPECT_TRUE(freshFileStandsBeside(point.freshLeftBeside))
                << "no fresh file beside " << point.freshLeftBeside;
        }
    }

    ASSERT_NO_FATAL_FAILURE(runAgainToTheFinishedWizard());
    expectCompleteInstallation();
}

// Ended after the registration and before its id was kept, beside records
// of two other games: one of its own folder, one whose folder holds this
// game's definition binary's name. The next run removes only the
// registration that this installation's paths lead to and nothing names.
TEST_F(KilledRun, OnlyTheUnkeptRegistrationOfThisInstallationGoes) {
    ASSERT_TRUE(writeRoundDisc(false));
    {
        SetupProcess first;
        ASSERT_TRUE(startSetup(first, runEndedAt("recordGameInstanceId")));
        ASSERT_EQ(kEndedAtKillPoint, waitForExit(first));
    }
    std::vector<std::string> leftBehind = knownGames();
    ASSERT_EQ(1u, leftBehind.size());
    std::string bytes;
    EXPECT_FALSE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", bytes));

    // The other games' records, in the scope the left registration is in.
    std::string scope;
    {
        GameUxKey gameUx;
        for (const std::string& user : subkeys(gameUx.key, ""))
            if (!subkeys(gameUx.key, user).empty()) scope = user;
    }
    ASSERT_FALSE(scope.empty());
    std::string otherFolder = joinWindowsPath(programFilesFolder(), "Other\\Game");
    struct OtherGame {
        const char* id;
        std::string installDir, definitionPath;
    } others[] = {
        {"{11111111-2222-3333-4444-555555555555}", otherFolder, joinWindowsPath(otherFolder, "setup.dll")},
        {"{66666666-7777-8888-9999-AAAAAAAAAAAA}", defaultInstallDir(),
         joinWindowsPath(defaultInstallDir(), "other.dll")},
        // This installation's, with its Play task: an earlier whole one's
        // whose records went, which the lookup takes over.
        {"{BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF}", defaultInstallDir(),
         joinWindowsPath(defaultInstallDir(), "setup.dll")},
    };
    std::string earlierPlayTask =
        joinWindowsPath(gameExplorerFolder(), std::string(others[2].id) + "\\PlayTasks\\0\\Play.lnk");
    ASSERT_TRUE(writeFileBytes(earlierPlayTask, "an earlier installation's Play task"));
    for (const OtherGame& other : others) {
        HKEY game;
        std::string subkey = std::string(kGameUxKey) + "\\" + scope + "\\" + other.id;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, NULL, 0,
                                                 KEY_SET_VALUE | KEY_WOW64_64KEY, NULL, &game, NULL));
        RegSetValueExA(game, "Title", 0, REG_SZ, (const BYTE*)"Other", 6);
        RegSetValueExA(game, "ConfigApplicationPath", 0, REG_SZ, (const BYTE*)other.installDir.c_str(),
                       (DWORD)other.installDir.size() + 1);
        RegSetValueExA(game, "ConfigGDFBinaryPath", 0, REG_SZ, (const BYTE*)other.definitionPath.c_str(),
                       (DWORD)other.definitionPath.size() + 1);
        RegCloseKey(game);
    }

    ASSERT_NO_FATAL_FAILURE(runAgainToTheFinishedWizard());
    ASSERT_TRUE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", bytes));
    std::vector<std::string> expected = {others[0].id, others[1].id, others[2].id, guidText(bytes)};
    std::vector<std::string> games = knownGames();
    std::sort(expected.begin(), expected.end());
    std::sort(games.begin(), games.end());
    EXPECT_EQ(expected, games);
    EXPECT_NE(leftBehind[0], guidText(bytes));
    EXPECT_TRUE(fileExists(earlierPlayTask)) << earlierPlayTask;
}

// Ended once the game was registered with its Play task, before the
// corrections: the next run removes that registration's Play.lnk or writes
// over it. Held there without delete sharing (the player's shell looking
// at it), it stops the next run before anything is copied, with the
// shortcut message, and what the ended run left stays as it was.
TEST_F(KilledRun, AHeldPlayTaskOfTheEndedRunStopsTheNextBeforeTheCopy) {
    ASSERT_TRUE(writeRoundDisc(false));
    {
        SetupProcess first;
        ASSERT_TRUE(startSetup(first, runEndedAt("applyEmbeddedUpdate")));
        ASSERT_EQ(kEndedAtKillPoint, waitForExit(first));
    }
    std::string id;
    ASSERT_TRUE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", id));
    std::string playLink = joinWindowsPath(gameExplorerFolder(), guidText(id) + "\\PlayTasks\\0\\Play.lnk");
    std::string oldPlayLink = fileBytes(playLink);
    ASSERT_FALSE(oldPlayLink.empty()) << playLink;
    // The ended run's README.TXT is the disc's, not yet corrected.
    std::string installDir = defaultInstallDir();
    std::vector<std::string> installed = listFiles(installDir);
    std::string oldReadme = fileBytes(joinWindowsPath(installDir, "README.TXT"));
    std::vector<std::string> games = knownGames();
    // The disc's README.TXT now differs from the copied one, so a copy
    // would show.
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\README.TXT"), "a newer readme\r\n"));

    HANDLE holder =
        CreateFileA(playLink.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder) << playLink;
    SetupProcess again;
    SetupStart start;
    start.program = windowsPathOf(UPDATE_TEST_EDITION_PATH);
    start.arguments = "/a";
    ASSERT_TRUE(startSetup(again, start));
    expectErrorBox(again, "ショートカットの登録に失敗しました");
    expectInterruptedRun(again);
    CloseHandle(holder);

    EXPECT_TRUE(fileBytes(playLink) == oldPlayLink) << "the Play task was replaced";
    EXPECT_EQ(std::vector<std::string>{guidText(id) + "\\PlayTasks\\0\\Play.lnk"}, listFiles(gameExplorerFolder()));
    EXPECT_EQ(games, knownGames());
    EXPECT_EQ(installed, listFiles(installDir)) << "something was copied";
    EXPECT_TRUE(fileBytes(joinWindowsPath(installDir, "README.TXT")) == oldReadme) << "README.TXT was copied over";
    EXPECT_EQ((std::vector<std::string>{"Web.url", "ゲーム.lnk"}), listFiles(startMenuFolder()));
}

// A power cut soon after a run: the wineserver had not saved the registry,
// so the records, the registration and its kept id are lost, and the
// files stay, the Play task's among them. The next run installs again and
// removes that Play task, which nothing names any more; a Play task of
// another program in a folder of no registration stays.
TEST_F(KilledRun, APlayTaskWhoseRegistrationAPowerCutLostGoesWithTheNextRun) {
    ASSERT_TRUE(writeRoundDisc(false));
    auto runToItsEnd = [] {
        SetupProcess setup;
        SetupStart start;
        start.program = windowsPathOf(UPDATE_TEST_EDITION_PATH);
        start.arguments = "/a";
        ASSERT_TRUE(startSetup(setup, start));
        std::string box;
        EXPECT_TRUE(endsWithoutMessageBox(setup, &box)) << box;
        EXPECT_EQ(1, waitForExit(setup));
    };
    ASSERT_NO_FATAL_FAILURE(runToItsEnd());
    ASSERT_EQ(1u, knownGames().size());
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Maker");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kGameUxKey);
    const std::string otherPlayTask = "{12345678-1234-1234-1234-123456789ABC}\\PlayTasks\\0\\Play.lnk";
    ASSERT_TRUE(
        makeFolders(joinWindowsPath(gameExplorerFolder(), "{12345678-1234-1234-1234-123456789ABC}\\PlayTasks\\0")));
    ASSERT_TRUE(writeShortcut(joinWindowsPath(gameExplorerFolder(), otherPlayTask), "C:\\Other\\OTHER.EXE"));

    ASSERT_NO_FATAL_FAILURE(runToItsEnd());
    std::string id;
    ASSERT_TRUE(readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", id));
    EXPECT_EQ(std::vector<std::string>{guidText(id)}, knownGames());
    std::vector<std::string> playTasks = {guidText(id) + "\\PlayTasks\\0\\Play.lnk", otherPlayTask};
    std::sort(playTasks.begin(), playTasks.end());
    EXPECT_EQ(playTasks, listFiles(gameExplorerFolder()));
}

// ------------------------------------------------------------ random kills
// Rounds of a run ended at a random moment, then run again to its end, for
// scripts/soak-random-kills.sh, which runs each round as two starts of this
// program in one prefix (so that it can end the whole prefix between them,
// as a power cut does). Not part of the suite: disabled, run by name. The
// round's choices come from SOAK_SEED and are printed, so a round can be
// replayed.

std::string environmentText(const char* name) {
    char value[512] = {};
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Every function of the setup that a run of the table's disc passes
// through, from the look before the copy to the last record; a random one
// of them, at a random hit, is where a "point" round ends the run.
const char* const kRunFunctions[] = {"findHeldItem",
                                     "findHeldWrittenFile",
                                     "copyArrivedWhole",
                                     "copyWithShell",
                                     "createStartMenuShortcuts",
                                     "createUrlShortcut",
                                     "createLinkShortcut",
                                     "saveFileInPlaceOf",
                                     "removeFreshFilesLeftBeside",
                                     "registerWithGameExplorer",
                                     "removeUnkeptRegistrations",
                                     "addGameToExplorer",
                                     "recordGameInstanceId",
                                     "createPlayTask",
                                     "makeRecordedDirectoryTree",
                                     "recordMadeItem",
                                     "applyEmbeddedUpdate",
                                     "extractArchiveMember",
                                     "writeFileInPlaceOf",
                                     "writeUninstallKey",
                                     "writeProductKey",
                                     "readCorrectedFileList"};

// Where the rollback after a cancel passes through.
const char* const kRollbackFunctions[] = {"rollBackInstallation", "removeMadeItems", "removeInstallDirectory",
                                          "runShellFileOperation"};

// A fresh file's name: NAME, eight lower-case hexadecimal digits, a try.
bool isFreshFileName(const std::string& path) {
    static const std::regex kFresh(R"(.+\.[0-9a-f]{8}\.(0|[1-9][0-9]?)$)");
    size_t nameAt = path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1;
    return std::regex_match(path.substr(nameAt), kFresh);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(joinWindowsPath(folder, "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

void expectNoFreshFileAnywhere() {
    for (const std::string& folder : {defaultInstallDir(), startMenuFolder(), gameExplorerFolder()})
        for (const std::string& file : listFiles(folder))
            EXPECT_FALSE(isFreshFileName(file)) << "left in " << folder << ": " << file;
    char windows[MAX_PATH] = {}, temp[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    GetTempPathA(MAX_PATH, temp);
    for (const std::string& folder : {std::string(windows), std::string(temp)})
        for (const std::string& file : namesIn(folder))
            EXPECT_FALSE(isFreshFileName(file)) << "left in " << folder << ": " << file;
}

// The next box of the setup; false once it has ended without one.
bool boxWhileRunning(const SetupProcess& setup, MessageBoxInfo& box) {
    ULONGLONG giveUpAt = GetTickCount64() + kEventTimeoutMs;
    while (isRunning(setup) && GetTickCount64() < giveUpAt)
        if (waitForMessageBox(setup, box, 200)) return true;
    return false;
}

// SOAK_KIND: "delay" ends the run after a random time, "point" at a random
// hit of a random function of the run, "rollback" cancels at the prompt
// for disc 2 and ends the rollback at a random moment, "powercut" only
// starts the run and waits, while the script ends the whole prefix.
// The machine without the game, and the round's disc. A start of its own:
// the registry reaches the disc only as the wineserver ends after it, so
// that a power cut in the first run goes back to this machine, not to the
// last round's.
TEST(RandomKill, DISABLED_MachineWithoutTheGame) {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Maker");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kGameUxKey);
    for (const std::string& folder :
         {joinWindowsPath(programFilesFolder(), "Maker"), startMenuFolder(), gameExplorerFolder()})
        ASSERT_TRUE(deleteTree(folder)) << folder;
    // The last round's run again put disc 2's check file on the disc.
    DeleteFileA(joinWindowsPath(discFolder('D'), "DISC2.TAG").c_str());
    ASSERT_TRUE(writeRoundDisc(environmentText("SOAK_KIND") == "rollback"));
}

TEST(RandomKill, DISABLED_FirstRun) {
    std::string kind = environmentText("SOAK_KIND");
    unsigned seed = (unsigned)strtoul(environmentText("SOAK_SEED").c_str(), NULL, 10);
    std::mt19937 random(seed);
    DWORD maxDelayMs = (DWORD)strtoul(environmentText("SOAK_MAX_DELAY_MS").c_str(), NULL, 10);
    if (maxDelayMs == 0) maxDelayMs = 450;
    bool rollback = kind == "rollback";

    SetupProcess first;
    SetupStart start;
    start.program = windowsPathOf(UPDATE_TEST_EDITION_PATH);
    start.arguments = "/a";
    std::string choice;
    if (kind == "point" || (rollback && random() % 2 == 0)) {
        start.debugged = true;
        if (rollback)
            start.killAtFunction =
                kRollbackFunctions[random() % (sizeof kRollbackFunctions / sizeof *kRollbackFunctions)];
        else
            start.killAtFunction = kRunFunctions[random() % (sizeof kRunFunctions / sizeof *kRunFunctions)];
        // Of the rollback's functions only removeMadeItems runs twice.
        start.killAtHit = 1 + (int)(random() % (!rollback ? 3 : start.killAtFunction == "removeMadeItems" ? 2 : 1));
        choice = start.killAtFunction + " #" + std::to_string(start.killAtHit);
    }
    // The rollback takes moments: ended a moment after the cancel, or
    // after the interruption box, as the installation folder goes.
    bool afterTheBox = random() % 2 == 0;
    DWORD delayMs = random() % (rollback ? 30 : maxDelayMs);
    if (!start.debugged && kind != "powercut")
        choice = "after " + std::to_string(delayMs) + " ms" + (rollback && afterTheBox ? " after the box" : "");
    std::cout << "round seed " << seed << ", " << kind << ": " << (kind == "powercut" ? "the prefix ended" : choice)
              << std::endl;
    ASSERT_TRUE(startSetup(first, start));

    if (kind == "powercut") {
        // The script ends every process of the prefix once this is there.
        ASSERT_TRUE(writeFileBytes(environmentText("SOAK_STARTED_MARKER"), "started"));
        waitForExit(first);
        return;
    }
    if (rollback) {
        // The prompt for disc 2 is cancelled; the installation folder goes
        // once the interruption box is answered. A kill point may end the
        // run before either.
        MessageBoxInfo box;
        if (boxWhileRunning(first, box)) answerMessageBox(box, IDCANCEL);
        if ((start.debugged || afterTheBox) && boxWhileRunning(first, box)) answerMessageBox(box, IDOK);
    }
    bool killed = !start.debugged && WaitForSingleObject(first.process, delayMs) == WAIT_TIMEOUT;
    if (killed) terminateSetup(first);
    int exitCode = waitForExit(first);
    std::cout << "the first run ended " << (killed ? std::string("killed") : "with " + std::to_string(exitCode))
              << std::endl;
    // Whatever moment it ended at, a game counted as installed is whole.
    std::string instPath;
    if (readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath)) {
        std::cout << "the first run left InstPath" << std::endl;
        if (!rollback) expectCompleteInstallation();
    }
    EXPECT_FALSE(rollback && !instPath.empty()) << "a cancelled run left InstPath";
}

// The run again on the same disc (disc 2's check file added for a rollback
// round): whatever the first left, it ends with the whole installation.
TEST(RandomKill, DISABLED_RunAgain) {
    if (environmentText("SOAK_KIND") == "rollback") {
        ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "DISC2.TAG"), "2"));
    }
    // What the ended run left, for the round's line.
    std::string value;
    std::cout << "left: " << listFiles(defaultInstallDir()).size() << " installed files, "
              << listFiles(startMenuFolder()).size() << " shortcuts, " << knownGames().size() << " registrations, "
              << listFiles(gameExplorerFolder()).size() << " Play-task files, "
              << (readRegistryBinary(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall", value) ? "" : "no ")
              << "kept id, " << (readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", value) ? "" : "no ")
              << "InstPath" << std::endl;
    ASSERT_NO_FATAL_FAILURE(runAgainToTheFinishedWizard());
    expectCompleteInstallation();
    expectNoFreshFileAnywhere();
}

INSTANTIATE_TEST_SUITE_P(At, KilledRun, ::testing::ValuesIn(kKillPoints),
                         [](const ::testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

} // namespace
