// The finish page on a desktop with a window manager (the harness runs
// openbox): the Explorer window that the setup opens on the Start-menu
// folder comes up when it is ready, often after the finish page, and the
// window manager gives a new window the focus and the top. The player must
// still find the finish page in front, its focus on Finish, with the
// folder window open behind it.
#include "install_helpers.h"

using namespace e2e;
using namespace install_test;

namespace {

// The folder window the setup opened: Wine's Explorer, titled with the
// Start-menu folder's name.
HWND findFolderWindow(const std::string& name) {
    for (HWND window = GetTopWindow(NULL); window != NULL; window = GetWindow(window, GW_HWNDNEXT)) {
        if (!IsWindowVisible(window)) continue;
        std::string kind = windowClass(window);
        char title[MAX_PATH] = {};
        GetWindowTextA(window, title, sizeof title);
        if ((kind == "ExplorerWClass" || kind == "CabinetWClass") && name == title) return window;
    }
    return NULL;
}

// Whether nothing lies over the window at its centre and at the centres of
// its four quarters (the folder window overlaps one of them).
bool uncovered(HWND window) {
    RECT area;
    if (!GetWindowRect(window, &area)) return false;
    LONG width = area.right - area.left, height = area.bottom - area.top;
    for (int x : {1, 2, 3})
        for (int y : {1, 2, 3}) {
            if ((x == 2) != (y == 2)) continue;
            POINT point = {area.left + width * x / 4, area.top + height * y / 4};
            HWND at = WindowFromPoint(point);
            if (at == NULL || GetAncestor(at, GA_ROOT) != window) return false;
        }
    return true;
}

HWND windowAtCentre(HWND window) {
    RECT area;
    if (!GetWindowRect(window, &area)) return NULL;
    return WindowFromPoint(POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2});
}

// The visible windows above WINDOW, from the top, for a failure's message.
std::string windowsAbove(HWND window) {
    std::string above;
    for (HWND at = GetTopWindow(NULL); at != NULL && at != window; at = GetWindow(at, GW_HWNDNEXT))
        if (IsWindowVisible(at)) above += windowClass(at) + " \"" + windowText(at) + "\" ";
    return above;
}

HWND focusOf(HWND window) {
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof thread;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, NULL), &thread)) return NULL;
    return thread.hwndFocus;
}

} // namespace

TEST(FinishPage, ComesInFrontOfTheStartMenuFolderWindow) {
    // The folder window's title is the folder's name, GameDir.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("Shortcuts", "1").set("Shortcut0", "GAME.EXE,ゲーム")));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, finishedText())) << controlText(wizard, IDC_INFO);

    std::string folder = startMenuFolder();
    std::string name = folder.substr(folder.find_last_of('\\') + 1);
    HWND folderWindow = NULL;
    ASSERT_TRUE(waitUntil([&] { return (folderWindow = findFolderWindow(name)) != NULL; }))
        << "no folder window on " << folder;
    // Once the folder window is up, the finish page comes in front of it
    // and the folder window does not keep the front; the driver moves
    // nothing. When the setup has the front, its focus is on Finish. Under
    // load openbox may refuse the setup the focus (its focus-stealing
    // prevention weighs the new folder window's time); Wine then has the
    // desktop in front, and the page is still uncovered.
    auto settled = [&] {
        HWND front = GetForegroundWindow();
        return uncovered(wizard) && front != folderWindow &&
               (front != wizard || focusOf(wizard) == GetDlgItem(wizard, IDOK));
    };
    EXPECT_TRUE(waitUntil(settled)) << "in front: " << windowClass(GetForegroundWindow())
                                    << ", focus on Finish: " << (focusOf(wizard) == GetDlgItem(wizard, IDOK))
                                    << ", uncovered: " << uncovered(wizard);
    // The folder window stays open behind it.
    EXPECT_TRUE(IsWindow(folderWindow) && IsWindowVisible(folderWindow));

    pressButton(wizard, IDOK);
    EXPECT_EQ(1, waitForExit(setup));
}

// A box that the setup shows while the folder window is still coming up
// (the DirectX step's failure, right after Finish, when no DirectX setup
// library is at hand) is what the player must answer: the folder window
// may come up after it and take the top, yet the box ends uncovered.
TEST(FolderWindow, DoesNotCoverABoxShownWhileItComesUp) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("Shortcuts", "1").set("Shortcut0", "GAME.EXE,ゲーム")));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    pressButton(wizard, IDC_DIRECTX);
    ASSERT_TRUE(settleDialog(wizard));
    ASSERT_EQ(BST_CHECKED, checkState(wizard, IDC_DIRECTX));
    ASSERT_EQ(wizard, walkToDestinationPage(setup));
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, finishedText())) << controlText(wizard, IDC_INFO);
    pressButton(wizard, IDOK);

    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box)) << "no box after Finish";
    EXPECT_EQ("DirectX Setup Failed : サポートされていないバージョンの OS です。", box.text);
    std::string folder = startMenuFolder();
    std::string name = folder.substr(folder.find_last_of('\\') + 1);
    HWND folderWindow = NULL;
    ASSERT_TRUE(waitUntil([&] { return (folderWindow = findFolderWindow(name)) != NULL; }))
        << "no folder window on " << folder;
    // Whether the folder window comes up before or after the box depends on
    // the Explorer's start. The case that matters is the later one, where
    // the window manager maps it on top, over the box, and may keep the
    // focus from the setup; so the driver puts the folder window there
    // without activating it, as if it had just come up over the box.
    RECT boxArea = {};
    ASSERT_TRUE(GetWindowRect(box.window, &boxArea));
    SetWindowPos(folderWindow, HWND_TOP, boxArea.left - 20, boxArea.top - 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    // Then nothing lies over the box, as the player sees it. Its icon is
    // read from the box's own process either way.
    auto boxUncovered = [&] {
        HWND at = windowAtCentre(box.window);
        return at != NULL && GetAncestor(at, GA_ROOT) == box.window;
    };
    EXPECT_TRUE(waitUntil(boxUncovered)) << "at the box's centre: " << windowClass(windowAtCentre(box.window))
                                         << "; stacked above the box: " << windowsAbove(box.window);
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    EXPECT_TRUE(IsWindow(folderWindow) && IsWindowVisible(folderWindow));
    answerMessageBox(box, IDOK);
    EXPECT_EQ(1, waitForExit(setup));
}
