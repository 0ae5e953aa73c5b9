// The destination checks of the install step: each rejected destination
// leaves the wizard on its page with a message, Back offers the
// destination page again, and a valid destination then installs.
#include "install_helpers.h"

using namespace e2e;
using namespace install_test;

namespace {

const char kPathInvalid[] = "指定されたパスが無効です。";
const char kDriveInvalid[] = "指定されたドライブが無効です。";
const char kNoSpace[] = "ディスク容量が足りません";

// Next disabled (it would end the wizard), Back and Cancel enabled, the
// destination controls hidden.
void expectStoppedOnPage(HWND wizard, const std::string& message) {
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, message)) << controlText(wizard, IDC_INFO);
    EXPECT_FALSE(controlEnabled(wizard, IDOK));
    EXPECT_TRUE(controlEnabled(wizard, IDC_BACK));
    EXPECT_TRUE(controlEnabled(wizard, IDCANCEL));
    EXPECT_FALSE(controlVisible(wizard, IDC_DEST_EDIT));
    EXPECT_FALSE(controlVisible(wizard, IDC_BROWSE));
    EXPECT_FALSE(controlVisible(wizard, IDC_DEST_PREVIEW));
}

void expectDestinationPageAgain(HWND wizard) {
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, kDestinationPageText));
    EXPECT_TRUE(controlVisible(wizard, IDC_DEST_EDIT));
    EXPECT_TRUE(controlEnabled(wizard, IDOK));
    EXPECT_EQ(programFilesFolder(), controlText(wizard, IDC_DEST_EDIT));
}

TEST(InstallDestination, RejectedRootsStayOnThePageUntilAValidOneInstalls) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);

    struct {
        std::string root;
        const char* message;
    } cases[] = {
        {"D:", kPathInvalid},
        {"\\\\server\\share", kPathInvalid},
        {"", kPathInvalid},
        // installDir would not fit a path buffer.
        {"C:\\" + std::string(245, 'x'), kPathInvalid},
        {"1:\\Games", kDriveInvalid},
        {"Q:\\Games", kDriveInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("destination \"" + c.root + "\"");
        setEditText(wizard, IDC_DEST_EDIT, c.root);
        pressButton(wizard, IDOK);
        ASSERT_NO_FATAL_FAILURE(expectStoppedOnPage(wizard, c.message));
        pressButton(wizard, IDC_BACK);
        ASSERT_NO_FATAL_FAILURE(expectDestinationPageAgain(wizard));
    }
    EXPECT_FALSE(folderExists("C:\\" + std::string(245, 'x')));

    // The drive letter's case does not matter.
    setEditText(wizard, IDC_DEST_EDIT, "c:\\Games");
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, finishedText())) << controlText(wizard, IDC_INFO);
    pressButton(wizard, IDOK);
    EXPECT_EQ(1, waitForExit(setup));
    EXPECT_TRUE(fileExists("C:\\Games\\Maker\\Game\\README.TXT"));
    std::string instPath;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
    EXPECT_EQ("c:\\Games\\Maker\\Game", instPath);
}

TEST(InstallDestination, ARootTooLongForTheDeepestFileIsRefusedBeforeTheCopy) {
    // The deepest file of the disc lands at DEEP\<60 bytes> below
    // installDir, which is the root and \Maker\Game. A path keeps room
    // for its two NULs in 260 bytes: 258 bytes fit, 259 do not.
    const std::string deepest = "DEEP\\" + std::string(56, 'n') + ".DAT";
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "GAME\\" + deepest), "deep"));
    auto rootFor = [&](size_t pathLength) {
        return "C:\\" + std::string(pathLength - deepest.size() - 1 - 11 - 3, 'r');
    };
    std::string tooLong = rootFor(259), fits = rootFor(258);
    ASSERT_EQ(258u, installDirUnder(fits).size() + 1 + deepest.size());
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);

    setEditText(wizard, IDC_DEST_EDIT, tooLong);
    pressButton(wizard, IDOK);
    ASSERT_NO_FATAL_FAILURE(expectStoppedOnPage(wizard, kPathInvalid));
    EXPECT_FALSE(folderExists(tooLong)) << "the copy began";
    pressButton(wizard, IDC_BACK);
    ASSERT_NO_FATAL_FAILURE(expectDestinationPageAgain(wizard));

    setEditText(wizard, IDC_DEST_EDIT, fits);
    pressButton(wizard, IDOK);
    // Wine's Game Explorer may refuse a game this deep; the setup says so
    // and goes on.
    MessageBoxInfo box;
    ASSERT_TRUE(
        waitUntil([&] { return findMessageBox(setup.id, box) || controlText(wizard, IDC_INFO) == finishedText(); },
                  2 * kEventTimeoutMs));
    if (box.window != NULL) {
        EXPECT_EQ("ゲームエクスプローラへの登録に失敗したので処理をスキップします", box.text);
        answerMessageBox(box, IDOK);
    }
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, finishedText())) << controlText(wizard, IDC_INFO);
    pressButton(wizard, IDOK);
    EXPECT_EQ(1, waitForExit(setup));
    std::string bytes;
    EXPECT_TRUE(readFileBytes(joinWindowsPath(installDirUnder(fits), deepest), bytes));
    EXPECT_EQ("deep", bytes);
}

TEST(InstallDestination, TooLittleSpaceStopsAutoAdvanceAndAnotherTypeFits) {
    // Type 0 needs more than any drive has; type 1 is measured from the disc.
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "2")
                       .set("InstallSize0", "18446744073709551615")
                       .set("InstallTitle1", "最小")
                       .set("InstallFiles1", "GAME");
    ASSERT_TRUE(writeDisc('D', ini));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    ASSERT_NO_FATAL_FAILURE(expectStoppedOnPage(wizard, kNoSpace));
    // Nothing presses Next by itself any more.
    expectNoBoxOnceSettled(setup, wizard);
    EXPECT_EQ(kNoSpace, controlText(wizard, IDC_INFO));
    EXPECT_FALSE(folderExists(defaultInstallDir()));

    pressButton(wizard, IDC_BACK);
    ASSERT_NO_FATAL_FAILURE(expectDestinationPageAgain(wizard));
    pressButton(wizard, IDC_BACK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, kTypePageText));
    pressButton(wizard, IDC_TYPE1);
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, kDestinationPageText));
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, finishedText())) << controlText(wizard, IDC_INFO);
    pressButton(wizard, IDOK);
    EXPECT_EQ(1, waitForExit(setup));
    EXPECT_TRUE(fileExists(joinWindowsPath(defaultInstallDir(), "README.TXT")));
}

} // namespace
