// The installing page while the shell copies a large type: what the player
// sees of it, and that the window keeps answering while its buttons do
// nothing. Under Wine the shell shows no progress window of its own, so the
// page is all the player has.
#include "install_helpers.h"

#include <commctrl.h>

#include <algorithm>

using namespace e2e;
using namespace install_test;

namespace {

// How long the wizard may take to answer one message while it copies. Its
// thread only waits for the copy, and counts what has arrived now and then
// (a walk of a few dozen files), so a loaded machine stays well within it;
// a thread that copies itself answers after the whole item.
const DWORD kAnswerBoundMs = 2000;
// Between two copies: how long the wizard may go without answering while
// its thread counts an item or checks what arrived.
const DWORD kUnansweredStretchMs = 20000;

// A file of size bytes that takes no room on the disc's file system (a
// sparse file under Wine): the copy reads and writes all of it.
bool writeSparseFile(const std::string& path, int64_t size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = size;
    bool ok = SetFilePointerEx(file, end, NULL, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

const int64_t kMiB = 1 << 20;
// Many files: the shell's work for each file, more than its bytes, makes
// the copy last.
const int kBigFiles = 1500;
const int64_t kBigFileSize = kMiB / 8;
const int kMoreFiles = 200;
const int64_t kMoreFileSize = kMiB / 8;

// GAME as every test disc has it, then two large folders: the copy of BIG
// lasts seconds under Wine.
bool writeLargeDisc() {
    if (!writeDisc('D', defaultSetupIni().set("InstallFiles0", "GAME,BIG,MORE"))) return false;
    std::string disc = discFolder('D');
    for (int i = 0; i < kBigFiles; ++i)
        if (!writeSparseFile(joinWindowsPath(disc, "BIG\\PART" + std::to_string(i) + ".BIN"), kBigFileSize))
            return false;
    for (int i = 0; i < kMoreFiles; ++i)
        if (!writeSparseFile(joinWindowsPath(disc, "MORE\\PART" + std::to_string(i) + ".BIN"), kMoreFileSize))
            return false;
    return true;
}

std::string copyingText(const std::string& item) {
    return item + " をコピーしています";
}

// The page's text, asked of the window within the bound; false when it did
// not answer in time.
bool readPageText(HWND wizard, std::string* text) {
    char buffer[1024] = {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(GetDlgItem(wizard, IDC_INFO), WM_GETTEXT, sizeof buffer, (LPARAM)buffer, SMTO_NORMAL,
                             kAnswerBoundMs, &length))
        return false;
    *text = buffer;
    return true;
}

// The bar's position and its range's top, asked of the window itself.
bool readBar(HWND wizard, DWORD_PTR* position, DWORD_PTR* top = NULL) {
    HWND bar = GetDlgItem(wizard, IDC_COPY_PROGRESS);
    if (bar == NULL) return false;
    if (!SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, kAnswerBoundMs, position)) return false;
    return top == NULL || SendMessageTimeoutA(bar, PBM_GETRANGE, FALSE, 0, SMTO_NORMAL, kAnswerBoundMs, top);
}

// While BIG is being copied: the window answers at once, paints what was
// invalidated and follows a move; Back, Next, Cancel, Esc and the close
// command change nothing.
void expectAnsweringAndInert(HWND wizard, DWORD processId) {
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutA(wizard, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerBoundMs, &answer))
        << "the wizard does not answer during the copy";

    // Wine keeps a window's update region in its server, so another process
    // sees it go once the window has painted.
    EXPECT_TRUE(InvalidateRect(wizard, NULL, TRUE));
    EXPECT_TRUE(waitUntil([&] { return !GetUpdateRect(wizard, NULL, FALSE); }, kEventTimeoutMs))
        << "the wizard is not repainted during the copy";

    RECT before = {}, after = {};
    GetWindowRect(wizard, &before);
    // Asynchronous, as a move by the window manager reaches the window: the
    // wizard's thread carries it out when it handles its messages.
    SetWindowPos(wizard, NULL, before.left + 17, before.top + 11, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    EXPECT_TRUE(waitUntil(
        [&] {
            GetWindowRect(wizard, &after);
            return after.left == before.left + 17 && after.top == before.top + 11;
        },
        kEventTimeoutMs))
        << "the wizard does not move during the copy";

    EXPECT_FALSE(controlEnabled(wizard, IDOK));
    // The hidden 参照 too: the step runs while the wizard still counts the
    // destination page as its own.
    for (int id : {IDOK, IDC_BACK, IDCANCEL, IDC_BROWSE}) pressButton(wizard, id);
    pressKey(wizard, VK_ESCAPE);
    sendCloseCommand(wizard);
    EXPECT_TRUE(settleDialog(wizard));
    EXPECT_EQ(std::vector<HWND>{wizard}, topLevelWindows(processId));
}

struct BarSample {
    std::string text;
    DWORD_PTR position;
};

TEST(InstallCopyProgress, PageNamesEachItemAndItsBarGrowsToFullWhileTheWindowAnswers) {
    ASSERT_TRUE(writeLargeDisc());
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = walkToDestinationPage(setup);
    ASSERT_NE(nullptr, wizard);
    EXPECT_FALSE(controlVisible(wizard, IDC_COPY_PROGRESS));
    pressButton(wizard, IDOK);

    std::vector<BarSample> samples;
    bool checkedDuringBig = false;
    bool stillCopyingAfterTheChecks = false;
    bool unanswered = false;
    DWORD unansweredSince = 0;
    bool finished = waitUntil(
        [&] {
            std::string text;
            DWORD_PTR position = 0;
            bool answered = readPageText(wizard, &text);
            bool copying =
                answered && (text == copyingText("BIG") || text == copyingText("MORE") || text == copyingText("GAME"));
            if (!answered || (copying && !readBar(wizard, &position))) {
                // The count of an item before its copy and the check after
                // it run on the wizard's thread, which a loaded machine may
                // keep from answering for a moment between two copies; only
                // a window that stops answering for long has frozen.
                if (!unanswered) unansweredSince = GetTickCount();
                unanswered = true;
                if (GetTickCount() - unansweredSince <= kUnansweredStretchMs) return false;
                ADD_FAILURE() << "the wizard does not answer during the copy for " << GetTickCount() - unansweredSince
                              << " ms";
                return true;
            }
            unanswered = false;
            if (text == finishedText()) return true;
            if (copying) {
                samples.push_back({text, position});
                if (text == copyingText("BIG") && !checkedDuringBig) {
                    checkedDuringBig = true;
                    EXPECT_TRUE(controlVisible(wizard, IDC_COPY_PROGRESS));
                    EXPECT_FALSE(controlVisible(wizard, IDC_DEST_EDIT));
                    EXPECT_FALSE(controlVisible(wizard, IDC_BROWSE));
                    expectAnsweringAndInert(wizard, setup.id);
                    // Else the checks above did not fall into the copy.
                    stillCopyingAfterTheChecks = controlText(wizard, IDC_INFO) == copyingText("BIG");
                }
            }
            return false;
        },
        2 * kEventTimeoutMs);
    ASSERT_TRUE(finished) << "the installation did not finish; last text: " << controlText(wizard, IDC_INFO);
    EXPECT_TRUE(checkedDuringBig) << "BIG was never named on the page";
    EXPECT_TRUE(stillCopyingAfterTheChecks);

    // Each large item is named while it is copied, and the bar never goes
    // back. Within BIG it moves: what has arrived is counted during the copy.
    auto named = [&](const std::string& item) {
        return std::any_of(samples.begin(), samples.end(),
                           [&](const BarSample& s) { return s.text == copyingText(item); });
    };
    EXPECT_TRUE(named("BIG"));
    EXPECT_TRUE(named("MORE"));
    DWORD_PTR top = 0, final = 0;
    ASSERT_TRUE(readBar(wizard, &final, &top));
    EXPECT_GT(top, 0u);
    DWORD_PTR bigStart = top, bigEnd = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i > 0) {
            EXPECT_LE(samples[i - 1].position, samples[i].position)
                << samples[i - 1].text << " then " << samples[i].text;
        }
        // The bar fills once MORE, the last item, has arrived, a moment
        // before the page moves on to the shortcuts; the driver may read it
        // within that moment (on a desktop with a window manager, where the
        // run is fast, it has).
        if (samples[i].text != copyingText("MORE")) {
            EXPECT_LT(samples[i].position, top) << "full before the copy ended: " << samples[i].text;
        }
        if (samples[i].text == copyingText("BIG")) {
            bigStart = std::min(bigStart, samples[i].position);
            bigEnd = std::max(bigEnd, samples[i].position);
        }
    }
    EXPECT_LT(bigStart, bigEnd) << "the bar stood still during the copy of BIG";
    // BIG is most of the type: its copy takes the bar past half.
    EXPECT_GT(bigEnd, top / 2);

    // The finish page: the bar has come to its end and is hidden.
    EXPECT_EQ(top, final);
    EXPECT_FALSE(controlVisible(wizard, IDC_COPY_PROGRESS));
    pressButton(wizard, IDOK);
    EXPECT_EQ(1, waitForExit(setup));
    std::string installDir = defaultInstallDir();
    EXPECT_EQ(kBigFileSize,
              fileSize(joinWindowsPath(installDir, "BIG\\PART" + std::to_string(kBigFiles - 1) + ".BIN")));
    EXPECT_EQ(kMoreFileSize,
              fileSize(joinWindowsPath(installDir, "MORE\\PART" + std::to_string(kMoreFiles - 1) + ".BIN")));
}

} // namespace
