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
    while (WriteFile(file, chunk.data(), (DWORD)chunk.size(), &written, NULL) && written == chunk.size()) {
    }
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
    // Only the company folder stays, as after every rollback; the drive has
    // all its room again.
    EXPECT_TRUE(listFiles(kSmallDrive).empty());
    EXPECT_EQ(free, freeBytes(kSmallDrive));
}

TEST(FaultFullDrive, ADriveFilledByAnotherProgramDuringTheCopyFailsTheCopy) {
    // GAME fits; while the setup asks for disc 2, another program fills
    // the drive, and disc 2's folder finds no room. (A file item would not
    // show it: Wine reports a single file that cannot be written as a copy
    // the user aborted, which rolls back without a message of its own.)
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()
                                   .set("InstallFiles0", "GAME,2:DATA2")
                                   .set("DiskCheckFile2", "DISC2.TAG")));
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

}  // namespace
