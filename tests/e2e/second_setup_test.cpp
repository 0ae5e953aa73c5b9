// One setup of the game at a time: a second one started while the first
// runs, at any stage of it, brings the first one's window to the front and
// ends with 1 without touching anything; also when both start at the same
// moment.
#include "install_helpers.h"

#include <vector>

using namespace e2e;
using namespace install_test;

namespace {

const char kGameUxKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\GameUX";
const char kGameExplorerSkipped[] = "ゲームエクスプローラへの登録に失敗したので処理をスキップします";

// Round trips to the box's thread: the second can only be handled once the
// thread has come back to wait for messages, so by then its dialog loop has
// seen its queue run empty, the one time it shows the box by itself.
bool roundTrips(HWND window) {
    for (int i = 0; i < 2; ++i) {
        DWORD_PTR result;
        if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, kEventTimeoutMs, &result)) return false;
    }
    return true;
}

// Hidden from outside, a box can only come back through the second setup.
// A cross-process ShowWindow is carried out by the box's own thread before
// it returns. The box's dialog loop shows it once by itself, the first time
// its queue runs empty, which a loaded machine may delay past the round
// trips: a box shown again that way is hidden once more.
bool hideForGood(HWND window) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!roundTrips(window)) return false;
        ShowWindow(window, SW_HIDE);
        if (roundTrips(window) && roundTrips(window) && !IsWindowVisible(window)) return true;
    }
    return false;
}

TEST(SecondSetup, WhileTheFirstAsksForItsDiscBringsThatPromptToTheFront) {
    // No disc in any drive: the first setup asks for it.
    SetupProcess first;
    ASSERT_TRUE(startSetup(first, ""));
    MessageBoxInfo prompt;
    ASSERT_NO_FATAL_FAILURE(expectDiscPrompt(first, prompt));
    ASSERT_TRUE(hideForGood(prompt.window));

    // The disc is in by the time the second starts: it would find it.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess second;
    ASSERT_TRUE(startSetup(second, ""));
    EXPECT_EQ(1, waitForExit(second));
    ASSERT_TRUE(roundTrips(prompt.window));
    EXPECT_TRUE(IsWindowVisible(prompt.window));
    EXPECT_EQ(prompt.window, GetForegroundWindow());

    // The first goes on as if nothing had happened.
    answerMessageBox(prompt, IDOK);
    HWND wizard = waitForWizard(first);
    ASSERT_NE(nullptr, wizard);
    cancelWizardExpectingInterruption(first, wizard);
}

// What a round of two setups leaves: the game of the default disc, whole.
std::vector<std::string> gameFiles() {
    return {"DATA\\DATA.BIN", "README.TXT", "setup.dll"};
}

// The machine as before a first installation, for the next round.
void forgetTheInstallation() {
    EXPECT_TRUE(deleteTree(defaultInstallDir()));
    EXPECT_TRUE(deleteTree(startMenuFolder()));
    RegDeleteTreeA(HKEY_CURRENT_USER, kGameKey);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kGameUxKey);
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kGameKey));
}

TEST(SecondSetup, TwoStartedAtTheSameMomentFromTwoDrivesInstallOnce) {
    // The disc in two drives, and the setup started from each: without one
    // object that only one of them can take, both passed the look for the
    // other's wizard, and the rollback of one that failed its copy deleted
    // the folder the other had installed into.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    ASSERT_TRUE(writeDisc('E', defaultSetupIni()));
    const int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SetupProcess setups[2];
        bool showedWindows[2] = {false, false};
        for (int i = 0; i < 2; ++i) {
            SetupStart start;
            start.arguments = "/a";
            start.copyTo = joinWindowsPath(discFolder(i == 0 ? 'D' : 'E'), "SETUP.EXE");
            start.suspended = true;
            ASSERT_TRUE(startSetup(setups[i], start));
        }
        resumeSetup(setups[0]);
        resumeSetup(setups[1]);
        // Which one shows windows, while both run; a box Wine's Game
        // Explorer may give for a game it still knows is answered.
        DWORD started = GetTickCount();
        while ((isRunning(setups[0]) || isRunning(setups[1])) && GetTickCount() - started < 2 * kEventTimeoutMs) {
            for (int i = 0; i < 2; ++i) {
                if (!topLevelWindows(setups[i].id).empty()) showedWindows[i] = true;
                MessageBoxInfo box;
                if (findMessageBox(setups[i].id, box)) {
                    EXPECT_EQ(kGameExplorerSkipped, box.text);
                    answerMessageBox(box, box.text == kGameExplorerSkipped ? IDOK : IDCANCEL);
                }
            }
            Sleep(1);
        }
        int exitCodes[2] = {waitForExit(setups[0]), waitForExit(setups[1])};
        EXPECT_EQ(1, exitCodes[0]);
        EXPECT_EQ(1, exitCodes[1]);
        EXPECT_NE(showedWindows[0], showedWindows[1]) << "exactly one setup runs its wizard";
        // Never records without a whole game, never a folder deleted.
        EXPECT_EQ(gameFiles(), listFiles(defaultInstallDir()));
        std::string instPath;
        EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, kGameKey, "InstPath", instPath));
        EXPECT_EQ(defaultInstallDir(), instPath);
        if (HasFailure()) return;
        forgetTheInstallation();
    }
}

// The dialogs of the process other than the box: while a box shows from
// the wizard's start, the wizard stands there hidden.
struct DialogSearch {
    DWORD processId;
    HWND box;
    std::vector<HWND> found;
};

BOOL CALLBACK noteOtherDialog(HWND window, LPARAM parameter) {
    DialogSearch* search = (DialogSearch*)parameter;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[8] = {};
    if (owner == search->processId && window != search->box &&
        GetClassNameA(window, className, sizeof className) != 0 && lstrcmpA(className, "#32770") == 0)
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> otherDialogs(DWORD processId, HWND box) {
    DialogSearch search = {processId, box, {}};
    EnumWindows(noteOtherDialog, (LPARAM)&search);
    return search.found;
}

// The banner cannot be read: its box shows from the wizard's start, over
// the wizard that is not shown yet. The second brings the box to the front
// and leaves the hidden wizard as it is, which would otherwise stand there
// behind the box, unusable.
TEST(SecondSetup, WhileTheFirstShowsABoxFromTheWizardsStartBringsThatBoxNotTheWizard) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("SetupBmp", "BANNER.BMP")));
    DeleteFileA(joinWindowsPath(discFolder('D'), "BANNER.BMP").c_str());
    SetupProcess first;
    ASSERT_TRUE(startSetup(first, ""));
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(first, box));
    ASSERT_EQ("Can't load \"D:\\BANNER.BMP\"", box.text);
    std::vector<HWND> hidden = otherDialogs(first.id, box.window);
    ASSERT_EQ(1u, hidden.size()) << "the wizard is not there behind the box";
    ASSERT_FALSE(IsWindowVisible(hidden[0]));
    SetupProcess second;
    ASSERT_TRUE(startSetup(second, ""));
    EXPECT_EQ(1, waitForExit(second));
    ASSERT_TRUE(roundTrips(box.window));
    EXPECT_TRUE(IsWindowVisible(box.window));
    EXPECT_EQ(box.window, GetForegroundWindow());
    EXPECT_FALSE(IsWindowVisible(hidden[0])) << "the hidden wizard was shown";

    answerMessageBox(box, IDOK);
    expectInterruptedRun(first);
}

} // namespace
