// What the copy loop makes of folder and file items, disc changes and a
// copy that fails, as the user sees it and as the disk shows it afterwards.
#include "install_helpers.h"

#include <commctrl.h>

using namespace e2e;
using namespace install_test;

namespace {

std::string discPath(const std::string& relative) {
    return joinWindowsPath(discFolder('D'), relative);
}

TEST(InstallCopy, FirstFolderBecomesInstallDirAndTheNextLandsInside) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("InstallFiles0", "GAME,MOVIE")));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    EXPECT_EQ(1, waitForExit(setup));
    std::vector<std::string> expected = {
        "DATA\\DATA.BIN", "MOVIE\\DATA\\DATA.BIN", "MOVIE\\README.TXT", "MOVIE\\setup.dll", "README.TXT", "setup.dll"};
    EXPECT_EQ(expected, listFiles(defaultInstallDir()));
}

TEST(InstallCopy, FileItemLandsAtItsOwnPathWritable) {
    // setup.dll, a file item too, is the game definition binary.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("InstallFiles0", "DATA\\A.BIN,MOVIE,setup.dll")));
    // Files on a real disc are read-only.
    ASSERT_TRUE(SetFileAttributesA(discPath("DATA\\A.BIN").c_str(), FILE_ATTRIBUTE_READONLY));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    EXPECT_EQ(1, waitForExit(setup));
    std::string installDir = defaultInstallDir();
    std::vector<std::string> expected = {"DATA\\A.BIN", "MOVIE\\DATA\\DATA.BIN", "MOVIE\\README.TXT",
                                         "MOVIE\\setup.dll", "setup.dll"};
    EXPECT_EQ(expected, listFiles(installDir));
    DWORD attributes = GetFileAttributesA(joinWindowsPath(installDir, "DATA\\A.BIN").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_EQ(0u, attributes & FILE_ATTRIBUTE_READONLY);
}

// The disc in the drive holds GAME (disc number 0, no check); disc 2,
// identified by DISC2.TAG, holds the file DATA2\B.BIN, which is classified
// only once disc 2 is in the drive.
SetupIni twoDiscIni() {
    return defaultSetupIni().set("InstallFiles0", "GAME,2:DATA2\\B.BIN").set("DiskCheckFile2", "DISC2.TAG");
}

bool writeFirstDisc() {
    if (!writeDisc('D', twoDiscIni())) return false;
    // writeDisc made every listed item; the second disc's belongs elsewhere.
    std::string data2 = discPath("DATA2\\B.BIN");
    return DeleteFileA(data2.c_str()) && RemoveDirectoryA(discPath("DATA2").c_str());
}

std::string prepareSecondDisc() {
    std::string disc = spareDiscFolder("disc2");
    writeFileBytes(joinWindowsPath(disc, "DISC2.TAG"), "2");
    writeFileBytes(joinWindowsPath(disc, "DATA2\\B.BIN"), std::string(300, 'b'));
    return disc;
}

std::string discPromptText() {
    return "「" + expectedGameTitle() + "」ディスク 2 を入れて下さい";
}

void expectDiscPrompt(SetupProcess& setup, MessageBoxInfo& box) {
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ(discPromptText(), box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(BoxIcon::None, box.icon) << boxIconName(box.icon);
    EXPECT_TRUE(box.hasButtons({IDOK, IDCANCEL}));
}

TEST(InstallCopy, AsksForTheSecondDiscUntilItIsInTheDrive) {
    ASSERT_TRUE(writeFirstDisc());
    std::string secondDisc = prepareSecondDisc();
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));

    MessageBoxInfo box;
    ASSERT_NO_FATAL_FAILURE(expectDiscPrompt(setup, box));
    // The wizard owns the prompt, while the copy is kept from its thread.
    HWND wizard = findWizard(setup.id);
    ASSERT_NE(nullptr, wizard);
    EXPECT_EQ(wizard, GetWindow(box.window, GW_OWNER));
    // A type of two discs is not measured: the bar moves by items, and
    // the first of two has been copied.
    DWORD_PTR position = 0, top = 0;
    HWND bar = GetDlgItem(wizard, IDC_COPY_PROGRESS);
    EXPECT_TRUE(controlVisible(wizard, IDC_COPY_PROGRESS));
    EXPECT_TRUE(SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, kEventTimeoutMs, &position));
    EXPECT_TRUE(SendMessageTimeoutA(bar, PBM_GETRANGE, FALSE, 0, SMTO_NORMAL, kEventTimeoutMs, &top));
    EXPECT_EQ(top / 2, position);
    // OK with the first disc still in the drive: the same question again.
    answerMessageBox(box, IDOK);
    ASSERT_NO_FATAL_FAILURE(expectDiscPrompt(setup, box));
    ASSERT_FALSE(ejectDisc('D').empty());
    ASSERT_TRUE(insertDisc('D', secondDisc));
    answerMessageBox(box, IDOK);

    EXPECT_EQ(1, waitForExit(setup));
    std::string installDir = defaultInstallDir();
    std::vector<std::string> expected = {"DATA2\\B.BIN", "DATA\\DATA.BIN", "README.TXT", "setup.dll"};
    EXPECT_EQ(expected, listFiles(installDir));
    EXPECT_EQ(300, fileSize(joinWindowsPath(installDir, "DATA2\\B.BIN")));
}

TEST(InstallCopy, CancelAtTheDiscPromptRollsBackWithoutAMessageOfItsOwn) {
    ASSERT_TRUE(writeFirstDisc());
    writeEarlierRecords();
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    MessageBoxInfo box;
    ASSERT_NO_FATAL_FAILURE(expectDiscPrompt(setup, box));
    // GAME has been copied by now.
    EXPECT_TRUE(fileExists(joinWindowsPath(defaultInstallDir(), "README.TXT")));
    answerMessageBox(box, IDCANCEL);

    // The copied files are removed only after the user has read the
    // interruption message.
    MessageBoxInfo interrupted;
    ASSERT_TRUE(waitForMessageBox(setup, interrupted));
    EXPECT_EQ(kInterrupted, interrupted.text);
    EXPECT_TRUE(fileExists(joinWindowsPath(defaultInstallDir(), "README.TXT")));
    answerMessageBox(interrupted, IDOK);
    EXPECT_EQ(0, waitForExit(setup));
    EXPECT_FALSE(folderExists(defaultInstallDir()));
    expectRecordsGone();
}

TEST(InstallCopy, FailedThirdItemNamesTypeAndPathThenRemovesTheInstallation) {
    // The second type is chosen; its third item disappears from the disc
    // after the sizes were measured.
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "2")
                       .set("InstallTitle1", "全部")
                       .set("InstallFiles1", "GAME,MOVIE,VOICE")
                       .set("DefaultSelect", "1");
    ASSERT_TRUE(writeDisc('D', ini));
    writeEarlierRecords();
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);
    ASSERT_TRUE(removeFromDisc("VOICE"));
    pressButton(wizard, IDOK);

    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ("SETUP.INI : InstallFiles1 : \"VOICE\" のコピーに失敗しました", box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    // The records are already gone while the message is on screen.
    expectRecordsGone();
    answerMessageBox(box, IDOK);
    expectInterruptedRun(setup);
    EXPECT_FALSE(folderExists(defaultInstallDir()));
    // The company folder above it, which this run's copying made, is left
    // empty and goes as well.
    EXPECT_FALSE(folderExists(joinWindowsPath(programFilesFolder(), "Maker")));
    EXPECT_TRUE(folderExists(programFilesFolder()));
    expectRecordsGone();
}

TEST(InstallCopy, ItemWhoseDestinationWouldNotFitFailsLikeAFailedCopy) {
    // Under a long destination root, installDir joined with the file's
    // path is longer than a path may be; GAME before it fits. The item is
    // of disc 1 (which has no check file, so it is read from the disc in
    // the drive): a type of several discs is not measured before the
    // wizard, so the destination page cannot refuse the root for it.
    std::string root = "C:\\" + std::string(200, 'r');
    std::string item = "DATA\\" + std::string(40, 'L') + ".BIN";
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("InstallFiles0", "GAME,1:" + item)));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);
    setEditText(wizard, IDC_DEST_EDIT, root);
    pressButton(wizard, IDOK);
    expectErrorBox(setup, "SETUP.INI : InstallFiles0 : \"" + item + "\" のコピーに失敗しました");
    expectInterruptedRun(setup);
    EXPECT_FALSE(folderExists(installDirUnder(root)));
}

} // namespace
