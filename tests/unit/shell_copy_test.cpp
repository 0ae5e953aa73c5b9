#include "common/common.h"
#include "common/seams.h"
#include "config/setup_state.h"
#include "install/copy_progress.h"
#include "install/install.h"
#include "message_box_catcher.h"
#include "shell_operation_recorder.h"
#include "wizard_standin.h"
#include "file_text.h"
#include "folder_deletion.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

bool isFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The shell takes lists of paths, each ended by a NUL and the list by a second.
std::string pathList(const std::string& path) {
    return path + '\0';
}

// A disc image in a temporary folder:
//   disc\GAME\GAME.EXE, disc\GAME\SUB\S.DAT, disc\MOVIE\OP.MPG, disc\DATA\A.BIN (read-only)
class CopyWithShell : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        base_ = std::string(temp) + "copy-" + std::to_string(GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        disc_ = base_ + "\\disc";
        installDir_ = base_ + "\\dest\\Maker\\Game";
        for (const char* folder : {"", "\\disc", "\\disc\\GAME", "\\disc\\GAME\\SUB", "\\disc\\MOVIE", "\\disc\\DATA"})
            CreateDirectoryA((base_ + folder).c_str(), NULL);
        writeFile(disc_ + "\\GAME\\GAME.EXE", "game");
        writeFile(disc_ + "\\GAME\\SUB\\S.DAT", "sub");
        writeFile(disc_ + "\\MOVIE\\OP.MPG", "movie");
        writeFile(disc_ + "\\DATA\\A.BIN", "a-bin");
        SetFileAttributesA((disc_ + "\\DATA\\A.BIN").c_str(), FILE_ATTRIBUTE_READONLY);
    }
    void TearDown() override {
        SetFileAttributesA((disc_ + "\\DATA\\A.BIN").c_str(), FILE_ATTRIBUTE_NORMAL);
        deleteTree(base_);
    }
    int copy(const std::string& item, const std::string& destination, bool folder) {
        std::string from = pathList(disc_ + "\\" + item), to = pathList(destination);
        return copyWithShell(NULL, from.c_str(), to.c_str(), folder);
    }
    std::string base_, disc_, installDir_;
};

TEST_F(CopyWithShell, FirstFolderBecomesTheDestinationAndLaterOnesLandInside) {
    ASSERT_EQ(0, copy("GAME", installDir_, true));
    EXPECT_EQ("game", readFile(installDir_ + "\\GAME.EXE"));
    EXPECT_EQ("sub", readFile(installDir_ + "\\SUB\\S.DAT"));
    EXPECT_FALSE(isFolder(installDir_ + "\\GAME"));

    ASSERT_EQ(0, copy("MOVIE", installDir_, true));
    EXPECT_EQ("movie", readFile(installDir_ + "\\MOVIE\\OP.MPG"));
}

TEST_F(CopyWithShell, FileLandsAtItsFullPathWritableWithItsFolderCreated) {
    std::string destination = installDir_ + "\\DATA\\A.BIN";
    ASSERT_EQ(0, copy("DATA\\A.BIN", destination, false));
    EXPECT_EQ("a-bin", readFile(destination));
    EXPECT_EQ(0u, GetFileAttributesA(destination.c_str()) & FILE_ATTRIBUTE_READONLY);

    // Copying over the existing, now writable copy asks nothing.
    writeFile(destination, "old");
    ASSERT_EQ(0, copy("DATA\\A.BIN", destination, false));
    EXPECT_EQ("a-bin", readFile(destination));
}

TEST_F(CopyWithShell, MissingFolderFailsAndStopsAutoAdvance) {
    g_state.autoAdvance = true;
    EXPECT_EQ(1, copy("NOSUCH", installDir_, true));
    EXPECT_FALSE(g_state.autoAdvance);
    EXPECT_FALSE(isFolder(installDir_));
}

TEST_F(CopyWithShell, SuccessLeavesAutoAdvanceAlone) {
    g_state.autoAdvance = true;
    ASSERT_EQ(0, copy("MOVIE", installDir_, true));
    EXPECT_TRUE(g_state.autoAdvance);
}

} // namespace

namespace {

// What the shell is asked to do, seen through the seam: the exact flags
// decide whether the shell shows its own error box (a file item) or leaves
// the message to the setup (a folder item), and whether anything could go
// to the Recycle Bin; Wine shows neither.
struct ShellCallCase {
    const char* name;
    bool folder;
    int shellResult;
    bool aborted;
    FILEOP_FLAGS flags;
    int outcome;
};

class CopyWithShellCall : public ::testing::TestWithParam<ShellCallCase> {};

TEST_P(CopyWithShellCall, HandsTheShellItsFlagsAndBothListsUnchanged) {
    const ShellCallCase& c = GetParam();
    resetSetupState();
    g_state.autoAdvance = true;
    ShellOperationRecorder shell;
    shell.result = c.shellResult;
    shell.abort = c.aborted;
    std::string from = oneEntryList("D:\\GAME"), to = oneEntryList("C:\\Program Files\\Maker\\Game");
    HWND owner = (HWND)(uintptr_t)0x1234;
    EXPECT_EQ(c.outcome, copyWithShell(owner, from.c_str(), to.c_str(), c.folder));
    ASSERT_EQ(1u, shell.calls.size());
    EXPECT_EQ((UINT)FO_COPY, shell.calls[0].function);
    EXPECT_EQ(c.flags, shell.calls[0].flags);
    EXPECT_EQ(owner, shell.calls[0].owner);
    EXPECT_EQ(from, shell.calls[0].from);
    EXPECT_EQ(to, shell.calls[0].to);
    EXPECT_EQ(c.outcome == 0, g_state.autoAdvance);
}

const FILEOP_FLAGS kFileCopyFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
const FILEOP_FLAGS kFolderCopyFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;

INSTANTIATE_TEST_SUITE_P(Cases, CopyWithShellCall,
                         ::testing::Values(ShellCallCase{"File", false, 0, false, kFileCopyFlags, 0},
                                           ShellCallCase{"Folder", true, 0, false, kFolderCopyFlags, 0},
                                           ShellCallCase{"FileFails", false, 0x75, false, kFileCopyFlags, 1},
                                           ShellCallCase{"FolderFails", true, 0x402, false, kFolderCopyFlags, 1},
                                           // The progress window's Cancel counts whatever the shell returns.
                                           ShellCallCase{"AbortedWithSuccess", true, 0, true, kFolderCopyFlags, 2},
                                           ShellCallCase{"AbortedWithError", false, 0x4C7, true, kFileCopyFlags, 2}),
                         [](const ::testing::TestParamInfo<ShellCallCase>& info) {
                             return std::string(info.param.name);
                         });

// The same call from the install step, made on a worker thread while the
// wizard's thread answers: on Windows the shell's progress window and boxes
// keep the wizard as their owner and the same flags (Wine shows none of
// them, so the seam shows what the shell is given), the shell finds COM set
// up as it needs, and the wizard answers what the shell sends it.
struct WorkerCall {
    DWORD threadId;
    HRESULT apartment; // CoInitializeEx for a single-threaded apartment, asked again
    bool ownerAnswered;
};

WorkerCall& workerCall() {
    static WorkerCall call;
    return call;
}

int WINAPI observeWorkerCall(LPSHFILEOPSTRUCTA operation) {
    WorkerCall& call = workerCall();
    call.threadId = GetCurrentThreadId();
    call.apartment = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(call.apartment)) CoUninitialize();
    DWORD_PTR answer = 0;
    call.ownerAnswered = SendMessageTimeoutA(operation->hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer) != 0;
    return ShellOperationRecorder::record(operation);
}

TEST_P(CopyWithShellCall, MadeOnAWorkerWhileTheWizardAnswersWithTheSameFlagsOwnerAndOutcome) {
    const ShellCallCase& c = GetParam();
    resetSetupState();
    g_state.autoAdvance = true;
    ShellOperationRecorder shell;
    shell.result = c.shellResult;
    shell.abort = c.aborted;
    g_seams.shellFileOperation = observeWorkerCall;
    workerCall() = {};
    WizardStandIn wizard("");
    std::string from = oneEntryList("D:\\GAME"), to = oneEntryList("C:\\Program Files\\Maker\\Game");
    CopyProgress progress = {};
    EXPECT_EQ(c.outcome, copyWithShellAnswering(wizard.window, from.c_str(), to.c_str(), c.folder,
                                                "C:\\Program Files\\Maker\\Game", progress));
    ASSERT_EQ(1u, shell.calls.size());
    EXPECT_EQ((UINT)FO_COPY, shell.calls[0].function);
    EXPECT_EQ(c.flags, shell.calls[0].flags);
    EXPECT_EQ(wizard.window, shell.calls[0].owner);
    EXPECT_EQ(from, shell.calls[0].from);
    EXPECT_EQ(to, shell.calls[0].to);
    EXPECT_EQ(c.outcome == 0, g_state.autoAdvance);
    EXPECT_NE(GetCurrentThreadId(), workerCall().threadId);
    EXPECT_EQ(S_FALSE, workerCall().apartment) << "no single-threaded apartment on the worker";
    EXPECT_TRUE(workerCall().ownerAnswered);
}

// The lists one item's copy hands to the shell, built in buffers whose
// bytes are not zero beforehand, as a stack buffer's need not be.
class ComposeCopyPaths : public CopyWithShell {
  protected:
    bool compose(const std::string& item, bool* folder) {
        memset(source_, 0xCC, sizeof source_);
        memset(destination_, 0xCC, sizeof destination_);
        return composeCopyPathsFrom(g_state.sourceRoot, item.c_str(), installDir_.c_str(), source_, destination_,
                                    folder);
    }
    std::string list(const char (&buffer)[kPathSize]) {
        return ShellOperationRecorder::listBytes(buffer, sizeof buffer);
    }
    void SetUp() override {
        CopyWithShell::SetUp();
        copyText(g_state.sourceRoot, (disc_ + "\\").c_str());
    }
    char source_[kPathSize];
    char destination_[kPathSize];
};

TEST_F(ComposeCopyPaths, BothListsEndInTwoNulsForAFileAndForAFolder) {
    bool folder = true;
    ASSERT_TRUE(compose("DATA\\A.BIN", &folder));
    EXPECT_FALSE(folder);
    EXPECT_EQ(oneEntryList(disc_ + "\\DATA\\A.BIN"), list(source_));
    EXPECT_EQ(oneEntryList(installDir_ + "\\DATA\\A.BIN"), list(destination_));

    ASSERT_TRUE(compose("GAME", &folder));
    EXPECT_TRUE(folder);
    EXPECT_EQ(oneEntryList(disc_ + "\\GAME"), list(source_));
    EXPECT_EQ(oneEntryList(installDir_), list(destination_));

    // A source that is not there is copied as a folder, so the shell keeps
    // its error box to itself.
    ASSERT_TRUE(compose("NOSUCH.TXT", &folder));
    EXPECT_TRUE(folder);
    EXPECT_EQ(oneEntryList(installDir_), list(destination_));
}

TEST_F(ComposeCopyPaths, ADestinationWithoutRoomForItsSecondNulIsRefused) {
    // installDir of 258 bytes fits with both NULs; one more does not.
    installDir_ = "C:\\" + std::string(kPathSize - 2 - 3, 'd');
    bool folder;
    ASSERT_TRUE(compose("GAME", &folder));
    EXPECT_EQ(oneEntryList(installDir_), list(destination_));
    installDir_ += 'd';
    EXPECT_FALSE(compose("GAME", &folder));
}

} // namespace

namespace {

// What the user sees after the shell's copy of an item ends: the Cancel of
// the shell's progress window stops the installation with the
// interruption alone, a failed copy first names the item. Wine's shell
// offers no Cancel a test could press, so the abort comes through the seam.
TEST_F(CopyWithShell, AnAbortedCopyStopsWithoutTheCopyFailureBox) {
    struct Case {
        const char* name;
        int shellResult;
        bool aborted;
        const char* box; // the one box of the step, or empty for none
    } cases[] = {
        {"aborted", 0, true, ""},
        {"aborted with an error", 0x4C7, true, ""},
        {"failed", 0x402, false, "SETUP.INI : InstallFiles0 : \"GAME\" のコピーに失敗しました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetSetupState();
        copyText(g_state.sourceRoot, (disc_ + "\\").c_str());
        strcpy(g_state.setupCaption, "copy end test");
        strcpy(g_state.config.CompanyName, "CopyEndMaker");
        strcpy(g_state.config.GameDir, "CopyEndGame");
        g_state.config.InstallSelects = 1;
        strcpy(g_state.config.installTypes[0].items[0].path, "GAME");
        g_state.autoAdvance = true;
        WizardStandIn wizard(base_ + "\\dest");
        g_state.mainWindow = wizard.window;
        ShellOperationRecorder shell;
        shell.result = c.shellResult;
        shell.abort = c.aborted;
        MessageBoxCatcher catcher;
        runInstallStep(wizard.window);

        ASSERT_EQ(1u, shell.calls.size()) << "stopped at: " << wizard.infoText();
        EXPECT_EQ(oneEntryList(disc_ + "\\GAME"), shell.calls[0].from);
        std::vector<CaughtBox> boxes = catcher.boxes();
        if (c.box[0] == '\0') {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        } else {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(c.box, boxes[0].text);
        }
        EXPECT_FALSE(g_state.autoAdvance);
    }
}

} // namespace
