// The wizard's own pages as the user sees them in the real SETUP.EXE:
// welcome, installation type and destination, their texts and buttons, the
// way Next and Back move between them, the banner, and /a.
#include "driver/driver.h"
#include "resource_ids.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace e2e;

namespace {

// The position in this array is the type's index: typeChecks, the visibility checks and the radio
// button presses below all count by it, so a reordering would silently shift what a string such as
// "010" means.
const int kTypeIds[] = {IDC_TYPE0, IDC_TYPE1, IDC_TYPE2};

// Must match the welcome page character for character, since the tests wait for this text to know
// that the page is up.
std::string welcomeText() {
    return "「" + expectedGameTitle() + "」のインストールを開始します";
}
const char kDestinationText[] = "インストール先を指定して下さい";
const char kInterrupted[] = "インストールが中断されました";

// The result of the registry read is dropped here, so a test that builds paths on the root has to
// rule out an empty one itself, as the navigation test does before its first page.
std::string defaultRoot() {
    std::string root;
    readRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", root);
    return root;
}

// Starts the setup on a disc made from ini and waits for its wizard.
struct WizardRun {
    SetupProcess setup;
    // Stays NULL until startWizard has seen the window.
    HWND wizard = NULL;
};

// An ASSERT_ macro returns from the function it stands in, which must therefore be void; that is
// why the process and the window come back through run rather than as a return value.
void startWizard(WizardRun& run, const SetupIni& ini, const std::string& arguments = "",
                 bool withoutGameDefinition = false) {
    // An earlier installation in the same prefix would start the game instead.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Maker");
    // The disc has to be complete before the setup starts, as the setup reads it from its first
    // moment on.
    ASSERT_TRUE(writeDisc('D', ini));
    // Only possible between these two steps: writeDisc puts the file there, and a started setup
    // might already have counted or opened it.
    if (withoutGameDefinition) {
        ASSERT_TRUE(DeleteFileA(joinWindowsPath(discFolder('D'), "GAME\\setup.dll").c_str()));
    }
    ASSERT_TRUE(startSetup(run.setup, arguments));
    run.wizard = waitForWizard(run.setup);
    ASSERT_NE(nullptr, run.wizard);
}

// What every interrupted run ends with: the box under the wizard's caption
// with the error icon, then exit code 0.
void expectInterruptedRun(SetupProcess& setup) {
    // Everything is read from the box before it is answered, because the answer closes it.
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ(kInterrupted, box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    answerMessageBox(box, IDOK);
    // A cancelled run leaves with 0, a finished one with 1 (see WizardAuto), so the exit code
    // alone tells the two apart.
    EXPECT_EQ(0, waitForExit(setup));
}

// Most tests close with this, so the setup process is gone before the next one starts and each of
// them checks the interrupted ending once more. It needs a page where Cancel is enabled.
void cancelWizard(WizardRun& run) {
    pressButton(run.wizard, IDCANCEL);
    expectInterruptedRun(run.setup);
}

int visibleTypeCount(HWND wizard) {
    int count = 0;
    for (int id : kTypeIds) count += controlVisible(wizard, id) ? 1 : 0;
    return count;
}

// Which radio buttons are ticked, as a string of 0 and 1.
std::string typeChecks(HWND wizard) {
    std::string checks;
    // Hidden buttons are read as well, so the string has three characters however many types are
    // configured. With only type 2 ticked it is "001"; two ticked buttons would show as two ones.
    for (int id : kTypeIds) checks += checkState(wizard, id) == BST_CHECKED ? '1' : '0';
    return checks;
}

// Not the opposite of destinationControlsHidden: with just one of the three controls showing, both
// functions return false, so a page that is half switched fails whichever of them a test expects.
bool destinationControlsVisible(HWND wizard) {
    return controlVisible(wizard, IDC_DEST_EDIT) && controlVisible(wizard, IDC_BROWSE) &&
           controlVisible(wizard, IDC_DEST_PREVIEW);
}
bool destinationControlsHidden(HWND wizard) {
    return !controlVisible(wizard, IDC_DEST_EDIT) && !controlVisible(wizard, IDC_BROWSE) &&
           !controlVisible(wizard, IDC_DEST_PREVIEW);
}

// Next and Back are handled asynchronously: wait for the page's text.
void next(HWND wizard, const std::string& pageText) {
    // The wait below works only because neighbouring pages carry different texts. If the new page
    // had the text of the old one, it would succeed before the press was handled, and the checks
    // after it would look at the wrong page.
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, pageText)) << controlText(wizard, IDC_INFO);
}
void back(HWND wizard, const std::string& pageText) {
    pressButton(wizard, IDC_BACK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, pageText)) << controlText(wizard, IDC_INFO);
}

// Screen coordinates. For a control that does not exist GetWindowRect fails and the rectangle
// stays all zero, so a check of its size fails instead of reading random numbers.
RECT controlRect(HWND wizard, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(wizard, id), &rect);
    return rect;
}

TEST(WizardWelcome, ShowsTitleBannerDirectXAndOnlyNextAndCancel) {
    WizardRun run;
    startWizard(
        run, defaultSetupIni().set("InstallDirectX", "3").set("InstallDXMessage", "ＤｉｒｅｃｔＸ ９.０ｃ を入れる"));
    // The caption is compared with the same wizardCaption() that the message boxes are checked
    // against, so window and boxes are held to one title.
    EXPECT_EQ(wizardCaption(), windowText(run.wizard));
    EXPECT_EQ(welcomeText(), controlText(run.wizard, IDC_INFO));
    EXPECT_EQ("次へ", controlText(run.wizard, IDOK));
    EXPECT_TRUE(controlEnabled(run.wizard, IDOK));
    EXPECT_TRUE(controlEnabled(run.wizard, IDCANCEL));
    // There is no page before the welcome, so Back has nowhere to lead.
    EXPECT_FALSE(controlEnabled(run.wizard, IDC_BACK));

    EXPECT_TRUE(controlVisible(run.wizard, IDC_DIRECTX));
    EXPECT_EQ("ＤｉｒｅｃｔＸ ９.０ｃ を入れる", controlText(run.wizard, IDC_DIRECTX));
    EXPECT_EQ(BST_UNCHECKED, checkState(run.wizard, IDC_DIRECTX));
    EXPECT_EQ(0, visibleTypeCount(run.wizard));
    EXPECT_TRUE(destinationControlsHidden(run.wizard));

    // The banner control takes the picture's size (writeDisc: 120 x 160).
    EXPECT_TRUE(controlVisible(run.wizard, IDC_BANNER));
    RECT banner = controlRect(run.wizard, IDC_BANNER);
    EXPECT_EQ(120, banner.right - banner.left);
    EXPECT_EQ(160, banner.bottom - banner.top);

    cancelWizard(run);
}

TEST(WizardWelcome, DirectXBoxIsOfferedOnlyWhenConfiguredAndTogglesPerClick) {
    {
        // In a block of its own so that this run's SetupProcess is destroyed before the second run
        // begins.
        WizardRun run;
        startWizard(run, defaultSetupIni());
        EXPECT_FALSE(controlVisible(run.wizard, IDC_DIRECTX));
        cancelWizard(run);
    }
    WizardRun run;
    // The value "0" still brings up the box: it is the presence of the key that counts, and
    // without InstallDXMessage the label falls back to a built-in text.
    startWizard(run, defaultSetupIni().set("InstallDirectX", "0"));
    ASSERT_TRUE(controlVisible(run.wizard, IDC_DIRECTX));
    EXPECT_EQ("ＤｉｒｅｃｔＸをインストールする", controlText(run.wizard, IDC_DIRECTX));
    // The box starts unticked, so the first click has to tick it. Three clicks catch both a box
    // that never changes and one that can be ticked but not cleared.
    const int expected[] = {BST_CHECKED, BST_UNCHECKED, BST_CHECKED};
    for (int state : expected) {
        pressButton(run.wizard, IDC_DIRECTX);
        // A press is handled later by the setup's own thread; reading the state without this wait
        // could still see the previous one.
        ASSERT_TRUE(settleDialog(run.wizard));
        EXPECT_EQ(state, checkState(run.wizard, IDC_DIRECTX));
    }
    // The choice is made here alone: the type page hides the box for good.
    next(run.wizard, "インストール方法を選択して下さい");
    EXPECT_FALSE(controlVisible(run.wizard, IDC_DIRECTX));
    next(run.wizard, kDestinationText);
    EXPECT_FALSE(controlVisible(run.wizard, IDC_DIRECTX));
    cancelWizard(run);
}

TEST(WizardTypes, LabelsCarryTheSizesAndTheDefaultIsChecked) {
    // GAME as writeDisc makes it holds 1000 + 4096 bytes once the game
    // definition binary is taken away.
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "3")
                       .set("InstallTitle1", "フル")
                       .set("InstallFiles1", "GAME")
                       .set("InstallSize1", "1572864000")
                       .set("InstallTitle2", "最小表示")
                       .set("InstallFiles2", "GAME")
                       .set("InstallSize2", "734003200")
                       .set("DefaultSelect", "2")
                       // A percent sign in a configured text is shown as written.
                       .set("SelectSetupMessage", "方法を選んで下さい (100%s %i)");
    WizardRun run;
    // The last argument removes the game definition binary, which leaves 5096 bytes in GAME to be
    // counted for type 0.
    startWizard(run, ini, "", true);
    next(run.wizard, "方法を選んで下さい (100%s %i)");
    // Sizes are divided by 1024 per unit and cut, not rounded, to three digits. 5096 / 1024 =
    // 4.976 gives 4.97, where rounding would give 4.98; 1572864000 bytes are 1.4648 GB and give
    // 1.46; 734003200 bytes are exactly 700 MB and show no decimals. The last two come from
    // InstallSize1 and InstallSize2, not from the files.
    EXPECT_EQ("標準  ( 約 4.97 KB )", controlText(run.wizard, IDC_TYPE0));
    EXPECT_EQ("フル  ( 約 1.46 GB )", controlText(run.wizard, IDC_TYPE1));
    EXPECT_EQ("最小表示  ( 約 700 MB )", controlText(run.wizard, IDC_TYPE2));
    EXPECT_EQ(3, visibleTypeCount(run.wizard));
    // DefaultSelect counts from 0, so "2" ticks the third button.
    EXPECT_EQ("001", typeChecks(run.wizard));
    // Back stays disabled here too: the welcome page cannot be reached again once it is left.
    EXPECT_FALSE(controlEnabled(run.wizard, IDC_BACK));
    EXPECT_TRUE(controlEnabled(run.wizard, IDOK));
    EXPECT_TRUE(controlEnabled(run.wizard, IDCANCEL));
    EXPECT_TRUE(destinationControlsHidden(run.wizard));
    cancelWizard(run);
}

// The first two members are written to the ini as they stand, which allows values such as "-1"
// that name no type. checks covers the visible buttons only, so its length equals visible.
struct TypeCountCase {
    const char* installSelects;
    const char* defaultSelect;
    int visible;
    const char* checks;
};

class WizardTypeCount : public ::testing::TestWithParam<TypeCountCase> {};

TEST_P(WizardTypeCount, ShowsOnlyConfiguredTypesAndStillLeadsOn) {
    const TypeCountCase& c = GetParam();
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", c.installSelects)
                       .set("InstallTitle1", "二番")
                       .set("InstallFiles1", "GAME")
                       .set("DefaultSelect", c.defaultSelect);
    // For zero types the entries of type 0 from the default ini are taken out as well, so that the
    // ini describes no type at all.
    if (std::string(c.installSelects) == "0") ini.remove("InstallTitle0").remove("InstallFiles0");
    WizardRun run;
    startWizard(run, ini);
    // The type page comes up even when there is nothing to choose on it.
    next(run.wizard, "インストール方法を選択して下さい");
    EXPECT_EQ(c.visible, visibleTypeCount(run.wizard));
    // The visible buttons must be the first ones without a gap; the count above would also accept
    // buttons 0 and 2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i < c.visible, controlVisible(run.wizard, kTypeIds[i])) << i;
    // Only the visible buttons count: a hidden one ticked would mean an
    // index outside the configured types.
    EXPECT_EQ(c.checks, typeChecks(run.wizard).substr(0, c.visible));
    // Next must lead on from an empty type page too, or a setup with no types could not be
    // installed.
    next(run.wizard, kDestinationText);
    EXPECT_EQ(0, visibleTypeCount(run.wizard));
    EXPECT_TRUE(destinationControlsVisible(run.wizard));
    cancelWizard(run);
}

// The first case has a valid default; the others cover an index just past the end, a negative one,
// one far outside, and an ini without types, where no index can be valid.
INSTANTIATE_TEST_SUITE_P(Cases, WizardTypeCount,
                         ::testing::Values(TypeCountCase{"2", "1", 2, "01"},
                                           // DefaultSelect naming no configured type starts with type 0.
                                           TypeCountCase{"2", "2", 2, "10"}, TypeCountCase{"2", "-1", 2, "10"},
                                           TypeCountCase{"1", "7", 1, "1"}, TypeCountCase{"0", "0", 0, ""},
                                           TypeCountCase{"0", "2", 0, ""}));

// Esc and the close command go through the dialog manager as the user
// gives them; on every page where Cancel is enabled they cancel as the
// button does.
enum class CancelGesture { Escape, CloseCommand };
struct CancelCase {
    // Doubles as the index into pageTexts of the page on which the gesture is made.
    int nextPresses; // 0 welcome, 1 type, 2 destination
    CancelGesture gesture;
};

class WizardCancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(WizardCancel, EscAndTheCloseCommandCancelWhileCancelIsEnabled) {
    const CancelCase& c = GetParam();
    const std::string pageTexts[] = {welcomeText(), "インストール方法を選択して下さい", kDestinationText};
    WizardRun run;
    startWizard(run, defaultSetupIni());
    // With nextPresses 0 no call of next() follows, so this is the only wait that makes sure the
    // welcome page is up before the gesture.
    ASSERT_TRUE(waitForControlText(run.wizard, IDC_INFO, pageTexts[0]));
    // Starts at 1 because pageTexts[0] is the page already showing. With nextPresses 2 the loop
    // waits for the type text, then for the destination text.
    for (int i = 1; i <= c.nextPresses; ++i) next(run.wizard, pageTexts[i]);
    ASSERT_TRUE(controlEnabled(run.wizard, IDCANCEL));
    if (c.gesture == CancelGesture::Escape)
        pressKey(run.wizard, VK_ESCAPE);
    else
        sendCloseCommand(run.wizard);
    // cancelWizard would press the button a second time; the gesture alone has to bring the run to
    // this box.
    expectInterruptedRun(run.setup);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPage, WizardCancel,
    ::testing::Values(CancelCase{0, CancelGesture::Escape}, CancelCase{0, CancelGesture::CloseCommand},
                      CancelCase{1, CancelGesture::Escape}, CancelCase{1, CancelGesture::CloseCommand},
                      CancelCase{2, CancelGesture::Escape}, CancelCase{2, CancelGesture::CloseCommand}));

TEST(WizardNavigation, NextAndBackKeepTheTypeChosenLastAndResetTheDestination) {
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "3")
                       .set("InstallTitle1", "二番")
                       .set("InstallFiles1", "GAME")
                       .set("InstallTitle2", "三番")
                       .set("InstallFiles2", "GAME");
    WizardRun run;
    startWizard(run, ini);
    const std::string root = defaultRoot();
    // With an empty root the preview would be expected to read just "\Maker\Game", and the edit
    // box to be empty, which a wizard that proposes nothing would satisfy.
    ASSERT_FALSE(root.empty());
    next(run.wizard, "インストール方法を選択して下さい");
    EXPECT_EQ("100", typeChecks(run.wizard));

    // Each choice differs from the one before it, and the first from the default type 0, so a
    // wizard that forgot the choice or went back to the default would show the wrong tick in the
    // first round already.
    const int choices[] = {1, 2, 0, 2};
    for (int choice : choices) {
        SCOPED_TRACE(choice);
        pressButton(run.wizard, kTypeIds[choice]);
        next(run.wizard, kDestinationText);
        EXPECT_TRUE(controlEnabled(run.wizard, IDC_BACK));
        EXPECT_TRUE(controlEnabled(run.wizard, IDOK));
        EXPECT_TRUE(controlEnabled(run.wizard, IDCANCEL));
        EXPECT_TRUE(destinationControlsVisible(run.wizard));
        EXPECT_EQ(0, visibleTypeCount(run.wizard));
        // From the second round on this is the real check of the reset, because the round before
        // left E:\Elsewhere in the box.
        EXPECT_EQ(root, controlText(run.wizard, IDC_DEST_EDIT));
        EXPECT_EQ(root + "\\Maker\\Game", controlText(run.wizard, IDC_DEST_PREVIEW));
        // What the user typed is not kept over a Back.
        setEditText(run.wizard, IDC_DEST_EDIT, "E:\\Elsewhere");
        // Seeing the new preview proves that the wizard took in the typed text; otherwise Back
        // could pass simply because the text had never arrived.
        ASSERT_TRUE(waitForControlText(run.wizard, IDC_DEST_PREVIEW, "E:\\Elsewhere\\Maker\\Game"));

        back(run.wizard, "インストール方法を選択して下さい");
        std::string expected = "000";
        // Choice 2, for example, gives "001": the button is ticked again and no other is.
        expected[choice] = '1';
        EXPECT_EQ(expected, typeChecks(run.wizard));
        EXPECT_EQ(3, visibleTypeCount(run.wizard));
        EXPECT_TRUE(destinationControlsHidden(run.wizard));
        EXPECT_FALSE(controlEnabled(run.wizard, IDC_BACK));
    }
    cancelWizard(run);
}

TEST(WizardDestination, PreviewFollowsEveryKeystroke) {
    WizardRun run;
    startWizard(run, defaultSetupIni());
    next(run.wizard, "インストール方法を選択して下さい");
    next(run.wizard, kDestinationText);

    // text is what gets typed next, preview what must show for everything typed in the list so
    // far.
    struct Typed {
        std::string text, preview;
    };
    // The separator is added only where it is missing. "C:" gives C:\Maker\Game, and so does
    // "C:\", without a doubled backslash. A byte-wise look at the last character would take the
    // end of 表 for a backslash and leave the separator out.
    const std::vector<std::vector<Typed>> inputs = {
        {{"C", "C\\Maker\\Game"},
         {":", "C:\\Maker\\Game"},
         {"\\", "C:\\Maker\\Game"},
         {"G", "C:\\G\\Maker\\Game"},
         {"ames", "C:\\Games\\Maker\\Game"}},
        {{"D:\\", "D:\\Maker\\Game"}},
        // 表 ends in the byte 0x5C, which is no separator.
        {{"C:\\", "C:\\Maker\\Game"}, {"表", "C:\\表\\Maker\\Game"}},
    };
    for (const std::vector<Typed>& keystrokes : inputs) {
        // Every list starts from an empty box, and the wait for the bare suffix keeps a preview of
        // the previous list from being taken for one of this list.
        setEditText(run.wizard, IDC_DEST_EDIT, "");
        ASSERT_TRUE(waitForControlText(run.wizard, IDC_DEST_PREVIEW, "\\Maker\\Game"));
        for (const Typed& typed : keystrokes) {
            typeText(run.wizard, IDC_DEST_EDIT, typed.text);
            // Waits instead of comparing at once, since the preview is updated by the setup's
            // process after the key has been delivered.
            EXPECT_TRUE(waitForControlText(run.wizard, IDC_DEST_PREVIEW, typed.preview))
                << typed.text << " gave " << controlText(run.wizard, IDC_DEST_PREVIEW);
        }
    }

    // A text longer than the 259 bytes read back is cut there, not overrun.
    std::string longRoot = "C:\\" + std::string(300, 'a');
    // The text has 3 + 300 = 303 bytes. The preview must hold its first 259, that is "C:\" and 256
    // letters, followed by the whole suffix.
    setEditText(run.wizard, IDC_DEST_EDIT, longRoot);
    EXPECT_TRUE(waitForControlText(run.wizard, IDC_DEST_PREVIEW, longRoot.substr(0, 259) + "\\Maker\\Game"))
        << controlText(run.wizard, IDC_DEST_PREVIEW).size();
    cancelWizard(run);
}

// Visible top-level windows of the setup other than the wizard.
std::vector<HWND> otherWindows(const WizardRun& run) {
    // The browser tests take the first entry as the folder browser, which holds because the wizard
    // has no other window open at that point.
    std::vector<HWND> others;
    for (HWND window : topLevelWindows(run.setup.id))
        if (window != run.wizard) others.push_back(window);
    return others;
}

// texts carries the address of a vector of strings. Returning TRUE keeps the enumeration going
// over all the children.
BOOL CALLBACK collectChildText(HWND child, LPARAM texts) {
    reinterpret_cast<std::vector<std::string>*>(texts)->push_back(windowText(child));
    return TRUE;
}

TEST(WizardDestination, BrowseOpensTheFolderBrowserOnlyOnTheDestinationPage) {
    WizardRun run;
    startWizard(run, defaultSetupIni());
    // A folder browser would be open before the wizard handles what was
    // posted after the press.
    pressButton(run.wizard, IDC_BROWSE);
    ASSERT_TRUE(settleDialog(run.wizard));
    EXPECT_TRUE(otherWindows(run).empty()) << "browse reacted on the welcome page";
    next(run.wizard, "インストール方法を選択して下さい");
    pressButton(run.wizard, IDC_BROWSE);
    ASSERT_TRUE(settleDialog(run.wizard));
    EXPECT_TRUE(otherWindows(run).empty()) << "browse reacted on the type page";

    next(run.wizard, kDestinationText);
    // Kept to show below that a cancelled browser leaves the root alone.
    std::string before = controlText(run.wizard, IDC_DEST_EDIT);
    pressButton(run.wizard, IDC_BROWSE);
    HWND browser = NULL;
    // The window appears some time after the press. If the wait runs out, browser is still NULL
    // and the assertion below reports it.
    waitUntil([&] {
        std::vector<HWND> others = otherWindows(run);
        if (!others.empty()) browser = others.front();
        return browser != NULL;
    });
    ASSERT_NE(nullptr, browser) << "no folder browser on the destination page";
    // The wizard must own the browser, which keeps the browser in front of it.
    EXPECT_EQ(run.wizard, GetWindow(browser, GW_OWNER));
    std::vector<std::string> texts;
    EnumChildWindows(browser, collectChildText, reinterpret_cast<LPARAM>(&texts));
    // The prompt is searched among all child texts, so the test does not depend on which control
    // of the system dialog shows it.
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), kDestinationText));

    // Cancelling the browser changes nothing.
    PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // The edit box is compared only once the browser is gone, when a wrongly taken over folder
    // would have had its chance to show.
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(browser); }));
    EXPECT_EQ(before, controlText(run.wizard, IDC_DEST_EDIT));
    EXPECT_EQ(kDestinationText, controlText(run.wizard, IDC_INFO));
    cancelWizard(run);
}

// found carries the address of a window handle, which stays untouched if there is no tree.
// Returning FALSE ends the enumeration at the first match.
BOOL CALLBACK findTreeView(HWND child, LPARAM found) {
    if (windowClass(child) != "SysTreeView32") return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

TEST(WizardDestination, AFolderChosenInTheBrowserReachesTheEditBoxAndThePreview) {
    WizardRun run;
    startWizard(run, defaultSetupIni());
    next(run.wizard, "インストール方法を選択して下さい");
    next(run.wizard, kDestinationText);
    pressButton(run.wizard, IDC_BROWSE);
    HWND browser = NULL;
    ASSERT_TRUE(waitUntil([&] {
        std::vector<HWND> others = otherWindows(run);
        if (!others.empty()) browser = others.front();
        return browser != NULL;
    })) << "no folder browser";
    HWND tree = NULL;
    // The window exists before its tree does, and the tree before it has items, so the wait asks
    // for both; selecting too early would have no item to select.
    ASSERT_TRUE(waitUntil([&] {
        EnumChildWindows(browser, findTreeView, reinterpret_cast<LPARAM>(&tree));
        return tree != NULL && SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0) != 0;
    })) << "no folder tree";
    // The tree's root is the desktop, a folder with a path of its own.
    LRESULT root = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    // Sent, not posted, so the selection is done before OK is posted. The item handle is passed as
    // a plain value, so no memory has to be shared with the setup's process.
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, root);
    PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);

    // Asked from the shell, since the desktop's path differs between users and systems.
    char desktop[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(NULL, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
    EXPECT_TRUE(waitForControlText(run.wizard, IDC_DEST_EDIT, desktop)) << controlText(run.wizard, IDC_DEST_EDIT);
    EXPECT_TRUE(waitForControlText(run.wizard, IDC_DEST_PREVIEW, std::string(desktop) + "\\Maker\\Game"))
        << controlText(run.wizard, IDC_DEST_PREVIEW);
    EXPECT_FALSE(IsWindow(browser));
    cancelWizard(run);
}

// A bitmap whose every pixel has its own colour, so that a row shifted by
// even one pixel shows.
std::string patternBitmap(int width, int height) {
    std::string bytes = bitmapBytes(width, height, 0);
    // Rows are padded to a multiple of 4 bytes: a width of 199 gives 597 bytes, rounded up to 600.
    int stride = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The pixels start after the 14-byte file header and the 40-byte info header, hence
            // 54. At width 199, pixel x = 2 of row y = 1 lies at 54 + 600 + 6 = 660.
            char* pixel = &bytes[54 + y * stride + x * 3];
            // Stored in the order blue, green, red; the casts keep the low 8 bits of each sum.
            pixel[0] = (char)(x * 5 + y);
            pixel[1] = (char)(y * 9 + x / 3);
            pixel[2] = (char)(x ^ (y * 3));
        }
    return bytes;
}

TEST(WizardBanner, IsDrawnFromAllTheNamedBitmaps) {
    // Twenty banners told apart by their widths, which the control takes.
    const int kBanners = 20;
    std::string names;
    for (int i = 0; i < kBanners; ++i) {
        std::string name = "B" + std::to_string(i) + ".BMP";
        names += (i ? "," : "") + name;
        // Written before startWizard calls writeDisc, so the test relies on writeDisc keeping
        // bitmaps that are already there.
        ASSERT_TRUE(writeBitmap(joinWindowsPath(discFolder('D'), name), 100 + i, 50, 0x336699));
    }
    // A run shows the first banner with a chance of 1 in 20, so four runs
    // that all show it would point at a draw that always picks it.
    std::vector<int> widths;
    // Four draws that all hit the first banner by chance come up once in 20 * 20 * 20 * 20 =
    // 160000 test runs.
    for (int run = 0; run < 4; ++run) {
        WizardRun wizardRun;
        startWizard(wizardRun, defaultSetupIni().set("SetupBmp", names));
        RECT banner = controlRect(wizardRun.wizard, IDC_BANNER);
        widths.push_back(banner.right - banner.left);
        // Banner i is 100 + i wide, so the width must lie between 100 and 119; anything else is no
        // banner from the list.
        EXPECT_GE(widths.back(), 100);
        EXPECT_LT(widths.back(), 100 + kBanners);
        cancelWizard(wizardRun);
    }
    EXPECT_TRUE(std::any_of(widths.begin(), widths.end(), [](int width) { return width != 100; }))
        << "every run showed the first banner";
}

TEST(WizardBanner, AnOddWidthBitmapAppearsOnScreenWithoutShear) {
    // The odd width is the point: 199 pixels need 597 bytes, and code that forgets the 3 bytes of
    // padding shifts each row against the one before.
    const int width = 199, height = 61;
    SetupIni ini = defaultSetupIni().set("SetupBmp", "ODD.BMP");
    std::string bitmap = patternBitmap(width, height);
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(discFolder('D'), "ODD.BMP"), bitmap));
    WizardRun run;
    startWizard(run, ini);
    ASSERT_TRUE(waitForControlText(run.wizard, IDC_INFO, welcomeText()));
    RECT banner = controlRect(run.wizard, IDC_BANNER);
    // Has to hold before the pixels are compared, as the captured area is the control's rectangle.
    ASSERT_EQ(width, banner.right - banner.left);
    ASSERT_EQ(height, banner.bottom - banner.top);
    RECT client = {};
    GetClientRect(run.wizard, &client);
    // Converts both corners at once to screen coordinates, the ones controlRect returns.
    MapWindowPoints(run.wizard, NULL, (POINT*)&client, 2);
    EXPECT_EQ(client.left + 16, banner.left); // 8 dialog units

    // The screen under the control, read back bottom-up like the file, until
    // the banner has been painted there.
    int stride = (width * 3 + 3) & ~3;
    std::string shown;
    // Remains -1 if no capture ever had the right size, so that case cannot pass for a perfect
    // picture.
    int wrongRows = -1;
    waitUntil([&] {
        shown = captureScreenRows(banner);
        // Besides skipping a failed capture, this guards the loop below: std::string::compare
        // throws when its start lies past the end. The expected size is 61 * 600 = 36600 bytes.
        if (shown.size() != bitmap.size() - 54) return false;
        wrongRows = 0;
        // Compares 597 bytes of each row and leaves out the padding, which is not part of the
        // picture.
        for (int y = 0; y < height; ++y)
            if (shown.compare(y * stride, width * 3, bitmap, 54 + y * stride, width * 3) != 0) ++wrongRows;
        return wrongRows == 0;
    });
    ASSERT_EQ(bitmap.size() - 54, shown.size());
    EXPECT_EQ(0, wrongRows);
    cancelWizard(run);
}

struct BadBanner {
    const char* name;
    std::string bytes; // empty: no file at all
};

class WizardBadBanner : public ::testing::TestWithParam<std::tuple<BadBanner, const char*>> {};

TEST_P(WizardBadBanner, EndsTheWizardBeforeItIsUsable) {
    const BadBanner& banner = std::get<0>(GetParam());
    // Comes first because writeDisc creates the listed bitmap itself; only afterwards can it be
    // deleted or replaced by the bad one.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("SetupBmp", "BANNER.BMP")));
    std::string path = joinWindowsPath(discFolder('D'), "BANNER.BMP");
    if (banner.bytes.empty())
        ASSERT_TRUE(DeleteFileA(path.c_str()));
    else
        ASSERT_TRUE(writeFileBytes(path, banner.bytes));

    // startWizard does not fit here, as it waits for a wizard that must not appear.
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, std::get<1>(GetParam())));
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ("Can't load \"D:\\BANNER.BMP\"", box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    // Checked while the box is still open and again after the run, so a wizard that shows up on
    // either side of the box is caught.
    EXPECT_EQ(NULL, findWizard(setup.id));
    answerMessageBox(box, IDOK);
    // Two boxes follow each other: the one naming the bitmap, then the one every interrupted run
    // ends with.
    expectInterruptedRun(setup);
    EXPECT_EQ(NULL, findWizard(setup.id));
}

std::string truncatedBitmap() {
    std::string bytes = bitmapBytes(199, 10, 0x808080);
    // One byte is enough: at width 199 it is only padding of the last row, so the picture data is
    // whole and the file must still be refused for its length.
    bytes.resize(bytes.size() - 1);
    return bytes;
}
std::string paletteBitmap() {
    std::string bytes = bitmapBytes(16, 16, 0);
    // Only header fields change; the pixel data stays as it was made for 24 bits. The two bytes at
    // 46 and 47 are little-endian, 0 + 1 * 256 = 256 colours.
    bytes[28] = 8; // biBitCount
    bytes[46] = 0; // biClrUsed 256
    bytes[47] = 1;
    return bytes;
}
std::string topDownBitmap() {
    std::string bytes = bitmapBytes(16, 16, 0);
    // A negative height marks a bitmap whose rows run from top to bottom. The field lies at 14 + 8
    // = 22, and memcpy writes it there without needing an aligned address.
    int32_t height = -16;
    memcpy(&bytes[22], &height, sizeof height);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardBadBanner,
    ::testing::Combine(::testing::Values(BadBanner{"missing", ""}, BadBanner{"truncated", truncatedBitmap()},
                                         BadBanner{"palette", paletteBitmap()}, BadBanner{"top-down", topDownBitmap()}),
                       ::testing::Values("", "/a")),
    [](const ::testing::TestParamInfo<WizardBadBanner::ParamType>& info) {
        std::string name = std::get<0>(info.param).name;
        // Test names may hold only letters, digits and underscores. "top-down" with /a becomes
        // top_down_auto, and the suffix keeps the two command lines apart, since names must be
        // unique.
        for (char& c : name)
            if (c == '-') c = '_';
        return name + (std::get<1>(info.param)[0] ? "_auto" : "");
    });

TEST(WizardSizes, AMissingListedFileEndsTheRunBeforeTheWizard) {
    SetupIni ini = defaultSetupIni()
                       .set("InstallSelects", "2")
                       .set("InstallTitle1", "二番")
                       .set("InstallFiles1", "GAME,DATA\\NOPE.BIN");
    ASSERT_TRUE(writeDisc('D', ini));
    // writeDisc creates the files the ini lists, so the missing one has to be taken away
    // afterwards. It belongs to type 1, which shows that every type is checked, not just the
    // default one.
    ASSERT_TRUE(DeleteFileA(joinWindowsPath(discFolder('D'), "DATA\\NOPE.BIN").c_str()));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ("SETUP.INI : InstallFiles1 : \"DATA\\NOPE.BIN\" ファイルが見つかりません", box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    answerMessageBox(box, IDOK);
    std::string then;
    // Unlike a bad banner, this error is not followed by the box about the interruption; the run
    // ends right after the first box.
    EXPECT_TRUE(endsWithoutWindow(setup, &then)) << "then: " << then;
    EXPECT_EQ(0, waitForExit(setup));
}

TEST(WizardAuto, WalksToTheInstallStepAndStopsWhereItFails) {
    // More than any drive holds: the install step stops on its page.
    WizardRun run;
    // The number is below 2^64 (about 1.84e19) but above the signed 64-bit maximum (about
    // 9.22e18), so the size must be handled as unsigned for the disk to count as too small.
    startWizard(run, defaultSetupIni().set("InstallSize0", "18000000000000000000"), "/a");
    ASSERT_TRUE(waitForControlText(run.wizard, IDC_INFO, "ディスク容量が足りません"))
        << controlText(run.wizard, IDC_INFO);
    // It waits there for the user.
    ASSERT_TRUE(settleDialog(run.wizard));
    EXPECT_EQ("ディスク容量が足りません", controlText(run.wizard, IDC_INFO));
    EXPECT_FALSE(controlEnabled(run.wizard, IDOK));
    EXPECT_TRUE(controlEnabled(run.wizard, IDC_BACK));
    EXPECT_TRUE(controlEnabled(run.wizard, IDCANCEL));
    EXPECT_TRUE(destinationControlsHidden(run.wizard));

    // Back shows the destination page again with the proposed root.
    back(run.wizard, kDestinationText);
    // The root is proposed anew although the user never typed one in this run.
    EXPECT_EQ(defaultRoot(), controlText(run.wizard, IDC_DEST_EDIT));
    EXPECT_TRUE(destinationControlsVisible(run.wizard));
    ASSERT_TRUE(settleDialog(run.wizard));
    EXPECT_EQ(kDestinationText, controlText(run.wizard, IDC_INFO)) << "auto-advance went on";
    cancelWizard(run);
}

TEST(WizardAuto, FinishesByItselfWithExitCodeOne) {
    // Set up by hand rather than through startWizard, because the run may be over before a wizard
    // window could be waited for.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    std::string box;
    EXPECT_TRUE(endsWithoutMessageBox(setup, &box)) << box;
    EXPECT_EQ(1, waitForExit(setup));
    std::string installed;
    EXPECT_TRUE(readRegistryString(HKEY_CURRENT_USER, "Software\\Maker\\Game", "InstPath", installed));
    EXPECT_EQ(defaultRoot() + "\\Maker\\Game", installed);
}

TEST(WizardBusy, NextBackAndCancelDoNothingWhileTheInstallStepRuns) {
    // The install step waits in the insert-disc prompt for disc 1.
    SetupIni ini = defaultSetupIni().set("InstallFiles0", "1:GAME").set("DiskCheckFile1", "DISC1.TAG");
    WizardRun run;
    startWizard(run, ini);
    next(run.wizard, "インストール方法を選択して下さい");
    next(run.wizard, kDestinationText);
    // Pressed directly instead of through next(), which would wait for a page text; here the sign
    // of progress is the prompt.
    pressButton(run.wizard, IDOK);
    MessageBoxInfo prompt;
    ASSERT_TRUE(waitForMessageBox(run.setup, prompt));
    // Taken while the prompt is open, to be compared once the presses have been handled.
    std::string during = controlText(run.wizard, IDC_INFO);

    const int presses[] = {IDC_BACK, IDOK, IDCANCEL};
    for (int id : presses) pressButton(run.wizard, id);
    // The presses reach the wizard through the prompt's message loop.
    ASSERT_TRUE(settleDialog(run.wizard));
    EXPECT_TRUE(IsWindowVisible(run.wizard));
    EXPECT_EQ(during, controlText(run.wizard, IDC_INFO));
    EXPECT_EQ(0, visibleTypeCount(run.wizard)) << "Back set up the type page";
    EXPECT_TRUE(destinationControlsHidden(run.wizard));
    MessageBoxInfo now;
    ASSERT_TRUE(findMessageBox(run.setup.id, now));
    // The same window handle means the first prompt is still the one open; a second install step
    // would have brought up its own.
    EXPECT_EQ(prompt.window, now.window) << "a second install step began: " << now.text;

    // Answering the prompt with Cancel is the way out here, as the wizard's own Cancel has no
    // effect while the step runs.
    answerMessageBox(prompt, IDCANCEL);
    expectInterruptedRun(run.setup);
}

} // namespace
