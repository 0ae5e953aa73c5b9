// Faults of the player's machine under a running setup: a destination that
// fills up or cannot be written, a disc pulled while the shell copies, a
// setup ended from outside, links planted where the setup writes outside
// the installation. Each ends with a whole installation or with the
// machine as it was, after a message; never a hang, never a false success.
//
// The harness gives these tests small tmpfs file systems (tests/CMakeLists.txt,
// SETUP_TEST_TMPFS): drive G: of 384 KiB, where every file takes at least
// a 4 KiB page; drive H:, read-only; and C:\Locked, a read-only folder.
#include "install_helpers.h"
#include "unix_programs.h"

#include <algorithm>

using namespace e2e;
using namespace install_test;

namespace {

const char kSmallDrive[] = "G:\\";
const char kReadOnlyDrive[] = "H:\\";
const char kReadOnlyFolder[] = "C:\\Locked";

std::string copyFailedText(int type, const std::string& item) {
    return "SETUP.INI : InstallFiles" + std::to_string(type) + " : \"" + item + "\" のコピーに失敗しました";
}

// Runs the wizard to the destination page, chooses root and presses Next.
void installInto(SetupProcess& setup, const std::string& root) {
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);
    setEditText(wizard, IDC_DEST_EDIT, root);
    pressButton(wizard, IDOK);
}

// The copy failure box for the item (the records are gone by then), the
// interruption, exit code 0; then nothing of the run is left: no
// installation folder, no records, no Start-menu folder.
void expectCopyFailureRolledBack(SetupProcess& setup, const std::string& item, const std::string& installDir) {
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box)) << "no copy failure box";
    EXPECT_EQ(copyFailedText(0, item), box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    expectRecordsGone();
    answerMessageBox(box, IDOK);
    expectInterruptedRun(setup);
    EXPECT_FALSE(folderExists(installDir)) << installDir;
    expectRecordsGone();
    EXPECT_FALSE(folderExists(startMenuFolder()));
}

std::vector<std::pair<std::string, uint64_t>> smallFiles(int count, uint64_t size) {
    std::vector<std::pair<std::string, uint64_t>> files;
    for (int i = 0; i < count; ++i) files.emplace_back("F" + std::to_string(i) + ".DAT", size);
    return files;
}

uint64_t freeBytes(const std::string& root) {
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExA(root.c_str(), &available, NULL, NULL)) return 0;
    return available.QuadPart;
}

// Another program takes every byte that is left on the drive. The file
// stays: it is not the setup's.
bool fillDrive(const std::string& root, const std::string& name) {
    HANDLE file = CreateFileA(joinWindowsPath(root, name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::string chunk(4096, 'f');
    DWORD written = 0;
    while (WriteFile(file, chunk.data(), (DWORD)chunk.size(), &written, NULL) && written == chunk.size()) {}
    CloseHandle(file);
    return freeBytes(root) < 4096;
}

// The sizes must pass the check: the byte sum fits, the pages do not.
TEST(FaultFullDrive, ManySmallFilesThatPassTheSpaceCheckFailTheCopyAndLeaveNothing) {
    // 150 files of 100 bytes beside the disc's game files: some 100 KB,
    // but 171 pages, where the drive has 96.
    ASSERT_TRUE(makeFolderWithFiles(joinWindowsPath(discFolder('D'), "GAME"), smallFiles(150, 100)));
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    uint64_t free = freeBytes(kSmallDrive);
    ASSERT_GT(free, 110000u);
    ASSERT_LT(free, 171u * 4096);

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    ASSERT_NO_FATAL_FAILURE(installInto(setup, kSmallDrive));
    ASSERT_NO_FATAL_FAILURE(expectCopyFailureRolledBack(setup, "GAME", installDirUnder(kSmallDrive)));
    // The company folder that the copy made goes as well; the drive has all
    // its room again.
    EXPECT_TRUE(listFiles(kSmallDrive).empty());
    EXPECT_FALSE(folderExists(joinWindowsPath(kSmallDrive, "Maker")));
    EXPECT_EQ(free, freeBytes(kSmallDrive));
}

TEST(FaultFullDrive, ADriveFilledByAnotherProgramDuringTheCopyFailsTheCopy) {
    // GAME fits; while the setup asks for disc 2, another program fills
    // the drive, and disc 2's folder finds no room. (A file item would not
    // show it: Wine reports a single file that cannot be written as a copy
    // the user aborted, which rolls back without a message of its own.)
    ASSERT_TRUE(
        writeDisc('D', defaultSetupIni().set("InstallFiles0", "GAME,2:DATA2").set("DiskCheckFile2", "DISC2.TAG")));
    ASSERT_TRUE(removeFromDisc("DATA2"));
    std::string secondDisc = spareDiscFolder("disc2");
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(secondDisc, "DISC2.TAG"), "2"));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(secondDisc, "DATA2\\B.BIN"), std::string(65536, 'b')));

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    ASSERT_NO_FATAL_FAILURE(installInto(setup, kSmallDrive));
    MessageBoxInfo prompt;
    ASSERT_TRUE(waitForMessageBox(setup, prompt));
    ASSERT_EQ("「" + expectedGameTitle() + "」ディスク 2 を入れて下さい", prompt.text);
    ASSERT_TRUE(fillDrive(kSmallDrive, "OTHER.BIN"));
    int64_t otherSize = fileSize(joinWindowsPath(kSmallDrive, "OTHER.BIN"));
    ASSERT_FALSE(ejectDisc('D').empty());
    ASSERT_TRUE(insertDisc('D', secondDisc));
    answerMessageBox(prompt, IDOK);

    ASSERT_NO_FATAL_FAILURE(expectCopyFailureRolledBack(setup, "DATA2", installDirUnder(kSmallDrive)));
    EXPECT_EQ(std::vector<std::string>{"OTHER.BIN"}, listFiles(kSmallDrive));
    EXPECT_EQ(otherSize, fileSize(joinWindowsPath(kSmallDrive, "OTHER.BIN")));
}

} // namespace

namespace {

// Any file below folder, without listing all of them.
bool holdsAFile(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(joinWindowsPath(folder, "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do found = !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (!found && FindNextFileA(search, &entry));
    FindClose(search);
    return found;
}

// A folder item that takes the shell some seconds, so that a test can act
// while the shell copies it.
bool writeLongItem(const std::string& item) {
    return makeFolderWithFiles(joinWindowsPath(discFolder('D'), item), smallFiles(300, 65536));
}

enum class Pull { DriveUnmapped, ItemRemoved };

// The disc goes while the shell copies MOVIE, the second of three items.
TEST(FaultPulledDisc, WhileTheShellCopiesTheSecondItemTheCopyFailsAndIsRolledBack) {
    struct {
        const char* name;
        Pull pull;
    } cases[] = {{"the drive's folder goes, leaving the drive letter with nothing behind it", Pull::DriveUnmapped},
                 {"the item's folder is deleted from the disc", Pull::ItemRemoved}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!folderExists(discFolder('D'))) {
            ASSERT_TRUE(makeFolders(discFolder('D')));
        }
        ASSERT_TRUE(writeLongItem("MOVIE"));
        ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("InstallFiles0", "GAME,MOVIE,VOICE")));
        SetupProcess setup;
        ASSERT_TRUE(startSetup(setup, "/a"));
        std::string movie = joinWindowsPath(defaultInstallDir(), "MOVIE");
        ASSERT_TRUE(waitUntil([&] { return holdsAFile(movie); })) << "MOVIE was never copied";
        std::string pulled = discFolder('D') + "-pulled";
        if (c.pull == Pull::DriveUnmapped) {
            ASSERT_TRUE(MoveFileA(discFolder('D').c_str(), pulled.c_str()));
        } else {
            // Files the shell holds open may stay a moment longer.
            removeFromDisc("MOVIE");
        }
        ASSERT_NO_FATAL_FAILURE(expectCopyFailureRolledBack(setup, "MOVIE", defaultInstallDir()));
        // The next case starts with an empty drive again.
        ASSERT_TRUE(deleteTree(c.pull == Pull::DriveUnmapped ? pulled : discFolder('D')));
    }
}

// What the first run left when it was ended from outside while the shell
// copied GAME: a part of GAME's files, nothing else.
std::string killFirstRunMidCopy(std::vector<std::string>& fresh) {
    EXPECT_TRUE(writeLongItem("GAME"));
    EXPECT_TRUE(writeDisc('D', defaultSetupIni().set("InstallFiles0", "GAME,MOVIE")));
    fresh = listFiles(joinWindowsPath(discFolder('D'), "GAME"));
    for (const std::string& file : listFiles(joinWindowsPath(discFolder('D'), "MOVIE")))
        fresh.push_back("MOVIE\\" + file);
    std::string installDir = defaultInstallDir();
    SetupProcess setup;
    EXPECT_TRUE(startSetup(setup, "/a"));
    EXPECT_TRUE(waitUntil([&] { return holdsAFile(installDir); })) << "GAME was never copied";
    terminateSetup(setup);

    EXPECT_TRUE(folderExists(installDir));
    EXPECT_LT(listFiles(installDir).size(), fresh.size()) << "the run ended after its copy";
    expectRecordsGone();
    EXPECT_FALSE(folderExists(startMenuFolder()));
    std::string instPath;
    EXPECT_FALSE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
    // The player puts a file of their own into the folder.
    EXPECT_TRUE(writeFileBytes(joinWindowsPath(installDir, "SAVE\\save000.dat"), "mine"));
    fresh.push_back("SAVE\\save000.dat");
    std::sort(fresh.begin(), fresh.end());
    return installDir;
}

TEST(FaultKilledSetup, RunAgainItInstallsOverThePartialFolderAsAFreshRunWould) {
    std::vector<std::string> fresh;
    std::string installDir = killFirstRunMidCopy(fresh);
    ASSERT_FALSE(HasFailure());

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    // After a copy this long, Wine's Game Explorer refuses the game, also
    // in a fresh run on this disc; the setup says so and goes on.
    MessageBoxInfo box;
    if (waitUntil([&] { return findMessageBox(setup.id, box) || !isRunning(setup); }, 2 * kEventTimeoutMs) &&
        box.window != NULL) {
        EXPECT_EQ("ゲームエクスプローラへの登録に失敗したので処理をスキップします", box.text);
        answerMessageBox(box, IDOK);
    }
    EXPECT_EQ(1, waitForExit(setup));
    // The same layout as a fresh installation, every file whole, and the
    // player's file beside them.
    EXPECT_EQ(fresh, listFiles(installDir));
    for (const char* file : {"F0.DAT", "F1499.DAT", "setup.dll", "MOVIE\\setup.dll"}) {
        std::string disc = joinWindowsPath(discFolder('D'),
                                           std::string(file).find("MOVIE") == 0 ? file : "GAME\\" + std::string(file));
        EXPECT_EQ(fileSize(disc), fileSize(joinWindowsPath(installDir, file))) << file;
    }
    std::string instPath;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
    std::string mine;
    EXPECT_TRUE(readFileBytes(joinWindowsPath(installDir, "SAVE\\save000.dat"), mine));
    EXPECT_EQ("mine", mine);
}

TEST(FaultKilledSetup, AFailureOfTheRunAfterLeavesThePartialFolderAndThePlayersFile) {
    std::vector<std::string> fresh;
    std::string installDir = killFirstRunMidCopy(fresh);
    ASSERT_FALSE(HasFailure());

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);
    ASSERT_TRUE(removeFromDisc("MOVIE"));
    pressButton(wizard, IDOK);
    expectErrorBox(setup, copyFailedText(0, "MOVIE"));
    expectInterruptedRun(setup);
    expectRecordsGone();
    EXPECT_TRUE(folderExists(installDir));
    std::string mine;
    EXPECT_TRUE(readFileBytes(joinWindowsPath(installDir, "SAVE\\save000.dat"), mine));
    EXPECT_EQ("mine", mine);
}

TEST(FaultReadOnlyDestination, AFolderOrDriveThatCannotBeWrittenFailsTheCopyWithoutRecords) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    struct {
        const char* name;
        const char* root;
    } cases[] = {{"the chosen folder is a read-only mount", kReadOnlyFolder},
                 {"the drive is read-only", kReadOnlyDrive}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeEarlierRecords();
        SetupProcess setup;
        ASSERT_TRUE(startSetup(setup, ""));
        ASSERT_NO_FATAL_FAILURE(installInto(setup, c.root));
        ASSERT_NO_FATAL_FAILURE(expectCopyFailureRolledBack(setup, "GAME", installDirUnder(c.root)));
        EXPECT_TRUE(listFiles(c.root).empty());
    }
}

TEST(FaultReadOnlyDestination, AFolderMarkedReadOnlyTakesTheInstallation) {
    // Windows does not keep files out of a folder for its read-only
    // attribute; Explorer uses it for folder customization.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(makeFolders("C:\\Marked"));
    ASSERT_TRUE(SetFileAttributesA("C:\\Marked", FILE_ATTRIBUTE_READONLY));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    ASSERT_NO_FATAL_FAILURE(installInto(setup, "C:\\Marked"));
    HWND wizard = findWizard(setup.id);
    ASSERT_NE(nullptr, wizard);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, finishedText()));
    pressButton(wizard, IDOK);
    EXPECT_EQ(1, waitForExit(setup));
    std::vector<std::string> expected = {"DATA\\DATA.BIN", "README.TXT", "setup.dll"};
    EXPECT_EQ(expected, listFiles(installDirUnder("C:\\Marked")));
}

} // namespace
namespace {

enum class Link { Symbolic, Hard };

const char kVictimBytes[] = "the victim's own bytes\r\n";

// A program of the user's puts a link at name that leads to victim.
bool plantLink(Link kind, const std::string& name, const std::string& victim) {
    if (kind == Link::Hard) return CreateHardLinkA(name.c_str(), victim.c_str(), NULL) != FALSE;
    return plantSymbolicLink(name, victim);
}

// A read-only file elsewhere that the link leads to; it must keep its bytes
// and its attribute.
struct Victim {
    std::string path = "C:\\victim\\VICTIM.TXT";
    Victim() = default;
    Victim(const std::string& at) : path(at) {}
    void plant() {
        ASSERT_TRUE(writeFileBytes(path, kVictimBytes));
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    void expectUnchanged() const {
        std::string bytes;
        EXPECT_TRUE(readFileBytes(path, bytes)) << "the victim is gone";
        EXPECT_EQ(kVictimBytes, bytes);
        DWORD attributes = GetFileAttributesA(path.c_str());
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes);
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    }
};

void installWithALinkAtUpdateIni(Link kind) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    Victim victim;
    ASSERT_NO_FATAL_FAILURE(victim.plant());
    std::string updateIni = joinWindowsPath(temporaryFolder(), "UPDATE.INI");
    ASSERT_TRUE(plantLink(kind, updateIni, victim.path));

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    EXPECT_EQ(1, waitForExit(setup));
    victim.expectUnchanged();
    // The control file stands at its name and the installation is whole.
    std::string extracted, carried;
    EXPECT_TRUE(readFileBytes(updateIni, extracted));
    EXPECT_TRUE(readFileBytes(joinWindowsPath(windowsPathOf(SETUP_UPDATE_FOLDER), "UPDATE.INI"), carried));
    EXPECT_EQ(carried, extracted);
    std::vector<std::string> expected = {"DATA\\DATA.BIN", "README.TXT", "setup.dll"};
    EXPECT_EQ(expected, listFiles(defaultInstallDir()));
    std::string instPath;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
}

TEST(FaultPlantedLink, ASymbolicLinkAtTheTemporaryUpdateIniIsReplacedNotWrittenThrough) {
    installWithALinkAtUpdateIni(Link::Symbolic);
}

TEST(FaultPlantedLink, AHardLinkAtTheTemporaryUpdateIniIsReplacedNotWrittenThrough) {
    installWithALinkAtUpdateIni(Link::Hard);
}

TEST(FaultPlantedLink, LinksAtTheStartMenuShortcutsAreReplacedNotWrittenThrough) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()
                                   .set("Shortcuts", "4")
                                   .set("Shortcut0", "GAME.EXE,Game")
                                   .set("Shortcut1", "README.TXT,Manual")
                                   .set("Shortcut2", "http://example.com/,Site")
                                   .set("Shortcut3", "http://example.com/help,Help")));
    struct {
        const char* file;
        Link kind;
        Victim victim;
    } plants[] = {{"Game.lnk", Link::Symbolic, {"C:\\victim\\LNK-S.TXT"}},
                  {"Manual.lnk", Link::Hard, {"C:\\victim\\LNK-H.TXT"}},
                  {"Site.url", Link::Symbolic, {"C:\\victim\\URL-S.TXT"}},
                  {"Help.url", Link::Hard, {"C:\\victim\\URL-H.TXT"}}};
    ASSERT_TRUE(makeFolders(startMenuFolder()));
    for (auto& plant : plants) {
        ASSERT_NO_FATAL_FAILURE(plant.victim.plant());
        ASSERT_TRUE(plantLink(plant.kind, joinWindowsPath(startMenuFolder(), plant.file), plant.victim.path));
    }

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    EXPECT_EQ(1, waitForExit(setup));
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.file);
        plant.victim.expectUnchanged();
    }
    ShortcutInfo game;
    ASSERT_TRUE(readShortcut(joinWindowsPath(startMenuFolder(), "Game.lnk"), game));
    EXPECT_EQ(joinWindowsPath(defaultInstallDir(), "GAME.EXE"), game.target);
    ShortcutInfo manual;
    ASSERT_TRUE(readShortcut(joinWindowsPath(startMenuFolder(), "Manual.lnk"), manual));
    EXPECT_EQ(joinWindowsPath(defaultInstallDir(), "README.TXT"), manual.target);
    std::string site, help;
    ASSERT_TRUE(readUrlShortcut(joinWindowsPath(startMenuFolder(), "Site.url"), site));
    EXPECT_EQ("http://example.com/", site);
    ASSERT_TRUE(readUrlShortcut(joinWindowsPath(startMenuFolder(), "Help.url"), help));
    EXPECT_EQ("http://example.com/help", help);
    // Nothing but the shortcuts is left in the folder.
    std::vector<std::string> expected = {"Game.lnk", "Help.url", "Manual.lnk", "Site.url"};
    EXPECT_EQ(expected, listFiles(startMenuFolder()));
}

// The script and the file the setup holds open until it ends, which the
// script waits on.
TEST(FaultPlantedLink, ALinkAtTheRemovalScriptOrItsLockIsReplacedNotWrittenThrough) {
    std::string script = joinWindowsPath(windowsFolder(), "DELSUP.BAT");
    std::string lock = joinWindowsPath(windowsFolder(), "DELSUP.LCK");
    for (const std::string& planted : {script, lock})
        for (Link kind : {Link::Symbolic, Link::Hard}) {
            SCOPED_TRACE(planted + (kind == Link::Symbolic ? ": symbolic link" : ": hard link"));
            Victim victim;
            ASSERT_NO_FATAL_FAILURE(victim.plant());
            ASSERT_TRUE(plantLink(kind, planted, victim.path));
            // No disc: the setup ends at the disc prompt and then writes and
            // starts the script, which deletes the copy and then itself.
            SetupProcess setup;
            SetupStart start;
            start.copyTo = "C:\\setup copy\\SETUP.EXE";
            start.arguments = "/d\"x\"";
            ASSERT_TRUE(startSetup(setup, start));
            MessageBoxInfo box;
            ASSERT_NO_FATAL_FAILURE(expectDiscPrompt(setup, box));
            answerMessageBox(box, IDCANCEL);
            EXPECT_EQ(0, waitForExit(setup));
            EXPECT_TRUE(waitUntil([&] { return !fileExists(start.copyTo) && !fileExists(script) && !fileExists(lock); },
                                  3 * kEventTimeoutMs))
                << "the script did not do its work";
            victim.expectUnchanged();
            SetFileAttributesA(victim.path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(victim.path.c_str());
        }
}

} // namespace
