// A reinstallation while another program holds a file the run would write
// over: a file of the earlier installation that the game holds open, a
// corrected file or a Start-menu shortcut held without delete sharing. The
// install step waits for it as a rename does, then stops before anything
// is copied, so the game is never left half new and half old.
#include "install_helpers.h"

using namespace e2e;
using namespace install_test;

namespace {

const char kOtherProgram[] = "C:\\Other\\OTHER.EXE";

enum class Place { InstallDir, StartMenu };

struct HeldCase {
    const char* name;
    Place place;
    const char* held;    // below place
    DWORD sharing;       // how the holder shares it
    const char* message; // the box the step stops with
    const char* edition; // NULL: the built SETUP.EXE
};

void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.name;
}

// The earlier installation, without records, each file unlike the disc's
// and the update's; setup.dll is not among them.
const std::vector<std::pair<std::string, std::string>> kEarlierFiles = {{"DATA\\DATA.BIN", "old data"},
                                                                        {"GAME.EXE", "old program"},
                                                                        {"README.TXT", "old readme"},
                                                                        {"ソフト\\MANUAL.TXT", "old manual"}};

std::string oldShortcutPath() {
    return joinWindowsPath(startMenuFolder(), "ゲーム.lnk");
}

std::string heldPath(const HeldCase& c) {
    return joinWindowsPath(c.place == Place::InstallDir ? defaultInstallDir() : startMenuFolder(), c.held);
}

// The earlier installation and its shortcut, then the holder of the case's
// file. Every case of the table runs in one prefix: each starts from a
// machine without the game.
struct HeldFile {
    const HeldCase& held;
    HANDLE holder = INVALID_HANDLE_VALUE;
    std::string oldShortcut;
    explicit HeldFile(const HeldCase& c) : held(c) {}
    ~HeldFile() { letGo(); }
    void prepare() {
        ASSERT_TRUE(deleteTree(defaultInstallDir()));
        ASSERT_TRUE(deleteTree(startMenuFolder()));
        // GAME (README.TXT, DATA\DATA.BIN, setup.dll), the program as a
        // file item after it, and the shortcut ゲーム.lnk to the program.
        ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("InstallFiles0", "GAME,GAME.EXE")));
        for (const auto& file : kEarlierFiles)
            ASSERT_TRUE(writeFileBytes(joinWindowsPath(defaultInstallDir(), file.first), file.second));
        // The earlier shortcut leads to another program.
        ASSERT_TRUE(CreateDirectoryA(startMenuFolder().c_str(), NULL));
        ASSERT_TRUE(writeShortcut(oldShortcutPath(), kOtherProgram));
        ASSERT_TRUE(readFileBytes(oldShortcutPath(), oldShortcut));
        holder = CreateFileA(heldPath(held).c_str(), GENERIC_READ, held.sharing, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, holder) << heldPath(held);
    }
    void letGo() {
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        holder = INVALID_HANDLE_VALUE;
    }
    SetupStart start() const {
        SetupStart start;
        if (held.edition != NULL) start.program = windowsPathOf(held.edition);
        start.arguments = "/a";
        return start;
    }
};

class InstallCopyOverARunningGame : public ::testing::TestWithParam<HeldCase> {};

TEST_P(InstallCopyOverARunningGame, HeldPastTheWaitStopsBeforeTheCopyAndLeavesEveryFileAsItWas) {
    HeldFile held(GetParam());
    ASSERT_NO_FATAL_FAILURE(held.prepare());
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, held.start()));
    expectErrorBox(setup, GetParam().message);
    expectInterruptedRun(setup);
    held.letGo();

    std::string installDir = defaultInstallDir();
    std::vector<std::string> names;
    for (const auto& file : kEarlierFiles) {
        names.push_back(file.first);
        std::string bytes;
        EXPECT_TRUE(readFileBytes(joinWindowsPath(installDir, file.first), bytes)) << file.first;
        EXPECT_EQ(file.second, bytes) << file.first;
    }
    EXPECT_EQ(names, listFiles(installDir)) << "something was copied";
    std::string shortcut;
    EXPECT_TRUE(readFileBytes(oldShortcutPath(), shortcut));
    EXPECT_TRUE(shortcut == held.oldShortcut) << "the earlier shortcut was replaced";
    EXPECT_EQ(std::vector<std::string>{"ゲーム.lnk"}, listFiles(startMenuFolder()));
    expectRecordsGone();
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallCopyOverARunningGame,
                         ::testing::Values(
                             // The running game shares its files for reading only.
                             HeldCase{"DataFileHeld", Place::InstallDir, "DATA\\DATA.BIN", FILE_SHARE_READ,
                                      "SETUP.INI : InstallFiles0 : \"GAME\" のコピーに失敗しました", NULL},
                             // Of the second item: GAME is not copied first.
                             HeldCase{"ProgramHeld", Place::InstallDir, "GAME.EXE", FILE_SHARE_READ,
                                      "SETUP.INI : InstallFiles0 : \"GAME.EXE\" のコピーに失敗しました", NULL},
                             // A file that only the update writes, held as an antivirus holds
                             // it: sharing reading and writing, not deletion, which the rename
                             // over it needs.
                             HeldCase{"CorrectedFileHeld", Place::InstallDir, "ソフト\\MANUAL.TXT",
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, "ファイルの書き込みに失敗しました",
                                      UPDATE_TEST_EDITION_PATH},
                             HeldCase{"ShortcutHeld", Place::StartMenu, "ゲーム.lnk",
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, "ショートカットの登録に失敗しました", NULL}),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// A data file held at the first look and let go while the step waits, as
// an antivirus or indexer that looks at it does: the installation
// completes over the earlier one. The driver stops the setup at its first
// wait, so the holder lets go exactly then, whatever the machine's load.
// (The wait of the corrected files and shortcuts is the same one:
// unit_tests.FilesToReplace.)
TEST(InstallCopyOverAGameFileHeldAMoment, LetGoDuringTheWaitTheInstallationCompletes) {
    const HeldCase data = {"DataFileHeld", Place::InstallDir, "DATA\\DATA.BIN", FILE_SHARE_READ, "", NULL};
    HeldFile held(data);
    ASSERT_NO_FATAL_FAILURE(held.prepare());
    SetupStart debugged = held.start();
    debugged.debugged = true;
    debugged.pauseAtFunction = "waitWhileHeld";
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, debugged));
    ASSERT_TRUE(waitForPause(setup)) << "the setup never waited for the held file";
    held.letGo();
    resumeFromPause(setup);
    std::string what;
    EXPECT_TRUE(endsWithoutMessageBox(setup, &what)) << what;
    EXPECT_EQ(1, waitForExit(setup));

    std::string installDir = defaultInstallDir();
    for (const auto& file :
         {std::make_pair("README.TXT", "GAME\\README.TXT"), std::make_pair("DATA\\DATA.BIN", "GAME\\DATA\\DATA.BIN"),
          std::make_pair("GAME.EXE", "GAME.EXE")}) {
        std::string bytes, disc;
        EXPECT_TRUE(readFileBytes(joinWindowsPath(installDir, file.first), bytes)) << file.first;
        EXPECT_TRUE(readFileBytes(joinWindowsPath(discFolder('D'), file.second), disc)) << file.second;
        EXPECT_TRUE(bytes == disc) << file.first << " is not the disc's";
    }
    ShortcutInfo info;
    ASSERT_TRUE(readShortcut(oldShortcutPath(), info));
    EXPECT_EQ(joinWindowsPath(installDir, "GAME.EXE"), info.target);
    std::string instPath;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
}

// The game starts once the copy has begun (the driver stops the setup as
// it enters the shell copy) and holds a data file of the earlier
// installation, sharing it for reading: Wine's shell keeps that file and
// reports success. The file has the disc's size and time and only other
// bytes, so the check after the copy must read it: the item's copy
// failure, and no InstPath over a broken data file.
TEST(InstallCopyOverAGameFileHeldAMoment, AFileTheShellLeftInPlaceIsToldByItsBytes) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    std::string discData = joinWindowsPath(discFolder('D'), "GAME\\DATA\\DATA.BIN");
    std::string bytes;
    ASSERT_TRUE(readFileBytes(discData, bytes));
    ASSERT_FALSE(bytes.empty());
    bytes[bytes.size() / 2] ^= 0x55;
    std::string earlier = joinWindowsPath(defaultInstallDir(), "DATA\\DATA.BIN");
    ASSERT_TRUE(writeFileBytes(earlier, bytes));
    WIN32_FILE_ATTRIBUTE_DATA disc = {};
    ASSERT_TRUE(GetFileAttributesExA(discData.c_str(), GetFileExInfoStandard, &disc));
    HANDLE stamp = CreateFileA(earlier.c_str(), FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, stamp);
    ASSERT_TRUE(SetFileTime(stamp, NULL, NULL, &disc.ftLastWriteTime));
    CloseHandle(stamp);

    SetupStart start;
    start.arguments = "/a";
    start.debugged = true;
    start.pauseAtFunction = "copyWithShell";
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, start));
    ASSERT_TRUE(waitForPause(setup)) << "the setup never began the copy";
    HANDLE game = CreateFileA(earlier.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, game);
    resumeFromPause(setup);
    expectErrorBox(setup, "SETUP.INI : InstallFiles0 : \"GAME\" のコピーに失敗しました");
    expectInterruptedRun(setup);
    CloseHandle(game);
    std::string instPath;
    EXPECT_FALSE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath)) << instPath;
}

// A reinstallation of a game of two discs while it runs: the item of the
// second disc cannot be looked at before the first copy, only once its
// disc is in. Its held file then stops it before its copy, and no other
// file of the held folder is replaced (the shell would replace them and
// leave the held one).
TEST(InstallCopyOverARunningGame, AHeldFolderItemOfTheSecondDiscStopsBeforeItsCopy) {
    ASSERT_TRUE(
        writeDisc('D', defaultSetupIni().set("InstallFiles0", "GAME,2:MOVIE").set("DiskCheckFile2", "DISC2.TAG")));
    // writeDisc made every listed item; the second disc's belongs elsewhere.
    ASSERT_TRUE(deleteTree(joinWindowsPath(discFolder('D'), "MOVIE")));
    std::string secondDisc = spareDiscFolder("disc2");
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(secondDisc, "DISC2.TAG"), "2"));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(secondDisc, "MOVIE\\OP.MPG"), "new opening"));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(secondDisc, "MOVIE\\ED.MPG"), "new ending"));
    std::string movie = joinWindowsPath(defaultInstallDir(), "MOVIE");
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(movie, "OP.MPG"), "old opening"));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(movie, "ED.MPG"), "old ending"));
    HANDLE game = CreateFileA(joinWindowsPath(movie, "ED.MPG").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                              OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, game);

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    MessageBoxInfo prompt;
    ASSERT_TRUE(waitForMessageBox(setup, prompt));
    EXPECT_EQ("「" + expectedGameTitle() + "」ディスク 2 を入れて下さい", prompt.text);
    ASSERT_FALSE(ejectDisc('D').empty());
    ASSERT_TRUE(insertDisc('D', secondDisc));
    answerMessageBox(prompt, IDOK);
    expectErrorBox(setup, "SETUP.INI : InstallFiles0 : \"MOVIE\" のコピーに失敗しました");
    expectInterruptedRun(setup);
    CloseHandle(game);

    for (const auto& file : {std::make_pair("OP.MPG", "old opening"), std::make_pair("ED.MPG", "old ending")}) {
        std::string bytes;
        EXPECT_TRUE(readFileBytes(joinWindowsPath(movie, file.first), bytes)) << file.first;
        EXPECT_EQ(file.second, bytes) << file.first;
    }
    EXPECT_EQ((std::vector<std::string>{"ED.MPG", "OP.MPG"}), listFiles(movie));
}

} // namespace
