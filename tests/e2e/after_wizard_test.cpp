// What follows a finished wizard: the DirectX step, the follow-up program
// and the restart question. The stand-in dsetup.dll beside the setup
// records what DirectXSetupA was given and returns the result the test
// chose; the marker program stands in for the follow-up program.
#include "install_helpers.h"
#include "started_programs.h"
#include "steps.h"

#include <algorithm>

using namespace e2e;
using namespace install_test;

namespace {

const char kSucceeded[] = "DirectX Setup Succeeded : ";
const char kFailed[] = "DirectX Setup Failed : ";
const char kUnsupportedOs[] = "サポートされていないバージョンの OS です。";
const char kRestartQuestion[] = "Windows を再起動しますか？";

std::string fixtureLibrary() {
    return windowsPathOf(DSETUP_FIXTURE_PATH);
}

std::string scriptPath() {
    return joinWindowsPath(windowsFolder(), "DELSUP.BAT");
}
std::string lockPath() {
    return joinWindowsPath(windowsFolder(), "DELSUP.LCK");
}

// The command line of the started script (Wine hands a script to cmd.exe
// with the command line it was given inside one more pair of quotes).
std::string scriptCommandLine() {
    return joinWindowsPath(systemFolder(), "cmd.exe") + " /s/c \"\"" + scriptPath() + "\"\"";
}

bool scriptRuns(const SetupProcess& setup) {
    std::vector<std::string> lines = childCommandLines(setup);
    return std::find(lines.begin(), lines.end(), scriptCommandLine()) != lines.end();
}

struct DirectXRun {
    std::string setupPath = "C:\\dist\\SETUP.EXE";
    std::string library = fixtureLibrary(); // put beside the setup as dsetup.dll; empty: none
    int result = 0;                         // what DirectXSetupA returns
    std::string installDirectX = "0";       // InstallDirectX in SETUP.INI
    // Each run of a test program shares one prefix: a GameDir of its own
    // keeps an earlier installation from being found as the game.
    std::string gameDir = "Game";
    bool tick = true; // tick the DirectX box
    std::string workingFolder;
    std::string arguments;
};

std::string folderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('\\'));
}
std::string libraryLog(const DirectXRun& run) {
    return joinWindowsPath(folderOf(run.setupPath), "dsetup.dll.log");
}

// Starts the setup for the run and presses it through to the end of the
// finish page; the DirectX step runs after that last press.
bool finishWizard(SetupProcess& setup, const DirectXRun& run, const SetupIni& ini) {
    std::string folder = folderOf(run.setupPath);
    if (!writeDisc('D', ini) || !makeFolders(folder)) return false;
    DeleteFileA(libraryLog(run).c_str());
    if (!run.library.empty()) {
        std::string library = joinWindowsPath(folder, "dsetup.dll");
        if (!CopyFileA(run.library.c_str(), library.c_str(), FALSE) ||
            !writeFileBytes(library + ".result", std::to_string(run.result)))
            return false;
    }
    SetupStart start;
    start.copyTo = run.setupPath;
    start.workingFolder = run.workingFolder;
    start.arguments = run.arguments;
    if (!startSetup(setup, start)) return false;
    HWND wizard = waitForWizard(setup);
    if (wizard == NULL) return false;
    if (run.tick) {
        pressButton(wizard, IDC_DIRECTX);
        if (!settleDialog(wizard)) return false;
        EXPECT_EQ(BST_CHECKED, checkState(wizard, IDC_DIRECTX));
    }
    pressButton(wizard, IDOK);
    if (!waitForControlText(wizard, IDC_INFO, kTypePageText)) return false;
    pressButton(wizard, IDOK);
    if (!waitForControlText(wizard, IDC_INFO, kDestinationPageText)) return false;
    pressButton(wizard, IDOK);
    if (!waitForControlText(wizard, IDC_INFO, finishedText())) return false;
    pressButton(wizard, IDOK);
    return true;
}

SetupIni discFor(const DirectXRun& run) {
    return defaultSetupIni().set("GameDir", run.gameDir).set("InstallDirectX", run.installDirectX);
}

bool finishWizard(SetupProcess& setup, const DirectXRun& run) {
    return finishWizard(setup, run, discFor(run));
}

// The library's record of one call with no owner window, then its release.
std::vector<std::string> oneCall(const std::string& root, const char* flags) {
    return {"load", "call owner=0 root=" + root + " flags=" + flags, "free"};
}

// The next box is the result box with text and icon, OK alone, under the
// wizard's caption; it is answered.
void expectResultBox(SetupProcess& setup, const std::string& text, BoxIcon icon) {
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box)) << "no box \"" << text << "\"";
    EXPECT_EQ(text, box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(icon, box.icon) << boxIconName(icon) << " expected, seen " << boxIconName(box.icon);
    EXPECT_TRUE(box.hasButtons({IDOK}));
    answerMessageBox(box, IDOK);
}

void expectRestartQuestion(SetupProcess& setup, MessageBoxInfo& box) {
    ASSERT_TRUE(waitForMessageBox(setup, box)) << "no restart question";
    EXPECT_EQ(kRestartQuestion, box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_EQ(BoxIcon::None, box.icon) << boxIconName(box.icon);
    EXPECT_TRUE(box.hasButtons({IDYES, IDNO}));
}

// The run ends with 1 and shows nothing more (the wizard may still be
// handling Finish).
void expectQuietEnd(SetupProcess& setup) {
    std::string window;
    EXPECT_TRUE(endsWithoutMessageBox(setup, &window)) << "unexpected " << window;
    EXPECT_EQ(1, waitForExit(setup));
}

struct ResultRow {
    int result;
    const char* prefix; // NULL: no box
    const char* message;
    BoxIcon icon;
};

class DirectXResult : public ::testing::TestWithParam<ResultRow> {};

TEST_P(DirectXResult, ShowsTheBoxOfItsRow) {
    const ResultRow& row = GetParam();
    DirectXRun run;
    run.result = row.result;
    run.gameDir = "Game" + std::to_string(row.result);
    SCOPED_TRACE("result " + std::to_string(row.result));
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run));
    if (row.prefix != NULL) expectResultBox(setup, std::string(row.prefix) + row.message, row.icon);
    if (row.result == 1) {
        MessageBoxInfo question;
        expectRestartQuestion(setup, question);
        answerMessageBox(question, IDNO);
    }
    expectQuietEnd(setup);
    EXPECT_EQ(oneCall("C:\\dist\\directx", "10000"), fileLines(libraryLog(run)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DirectXResult,
    ::testing::Values(
        ResultRow{1, kSucceeded, "DirectX のセットアップが成功しました。再起動して下さい。", BoxIcon::None},
        ResultRow{0, kSucceeded, "DirectX のセットアップが成功しました。", BoxIcon::None},
        ResultRow{-1, kFailed, "DirectX はこのバージョンの Windows をサポートしていません。", BoxIcon::Error},
        ResultRow{-2, kFailed, "必要なソースファイルのうちのいずれかが見つかりませんでした。", BoxIcon::Error},
        ResultRow{-3, NULL, "", BoxIcon::None}, ResultRow{-4, NULL, "", BoxIcon::None},
        ResultRow{-5, kFailed, "ファイルのバージョンを検証できなかったか、誤りでした。", BoxIcon::Error},
        ResultRow{-6, kFailed, "セットアッププログラムによるインストール中にディスク領域が足りなくなりました。",
                  BoxIcon::Error},
        ResultRow{-7, kFailed, "必要な .inf ファイルが見つかりませんでした。", BoxIcon::Error},
        ResultRow{-8, kFailed, "セットアッププログラムが作業ディレクトリが見つかりませんでした。", BoxIcon::Error},
        ResultRow{-9, kFailed, "内部エラーが発生しました。", BoxIcon::Error}, ResultRow{-10, NULL, "", BoxIcon::None},
        ResultRow{-11, kFailed, kUnsupportedOs, BoxIcon::Error}, ResultRow{-12, NULL, "", BoxIcon::None},
        ResultRow{2, NULL, "", BoxIcon::None}, ResultRow{-2147483647 - 1, NULL, "", BoxIcon::None}),
    [](const ::testing::TestParamInfo<ResultRow>& info) {
        int value = info.param.result;
        return (value < 0 ? "Minus" : "") + std::to_string(value < 0 ? -(int64_t)value : value);
    });

// No library, or one in which DirectXSetupA cannot be found, is the row of
// -11; a library that was loaded is freed again.
struct MissingCase {
    const char* name;
    bool decorated; // false: no library at all
};

class DirectXUnavailable : public ::testing::TestWithParam<MissingCase> {};

TEST_P(DirectXUnavailable, ShowsTheUnsupportedOsBox) {
    DirectXRun run;
    run.library = GetParam().decorated ? windowsPathOf(DSETUP_DECORATED_PATH) : "";
    run.result = 1;
    run.gameDir = GetParam().name;
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run));
    expectResultBox(setup, std::string(kFailed) + kUnsupportedOs, BoxIcon::Error);
    expectQuietEnd(setup);
    std::vector<std::string> expected;
    if (GetParam().decorated) expected = {"load", "free"};
    EXPECT_EQ(expected, fileLines(libraryLog(run)));
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectXUnavailable,
                         ::testing::Values(MissingCase{"NoLibrary", false}, MissingCase{"NoEntryPoint", true}),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                             return std::string(info.param.name);
                         });

// A dsetup.dll in the current folder is not the one beside the setup: it
// could have been planted there, and it would run with administrator
// rights.
TEST(DirectXLibrary, InTheCurrentFolderIsNotLoaded) {
    DirectXRun run;
    run.library = "";
    run.workingFolder = "C:\\elsewhere";
    std::string planted = joinWindowsPath(run.workingFolder, "dsetup.dll");
    ASSERT_TRUE(makeFolders(run.workingFolder));
    ASSERT_TRUE(CopyFileA(fixtureLibrary().c_str(), planted.c_str(), FALSE));
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run));
    expectResultBox(setup, std::string(kFailed) + kUnsupportedOs, BoxIcon::Error);
    expectQuietEnd(setup);
    EXPECT_FALSE(fileExists(planted + ".log")) << "the planted library was loaded";
}

// The DirectX setup library loads its companions by name from its own
// folder; that folder is searched during the call although the setup
// otherwise searches only the system folder. A companion lying only in the
// current folder is not found.
TEST(DirectXLibrary, FindsItsCompanionBesideTheSetupButNotInTheCurrentFolder) {
    const char kCompanion[] = "dsetup32.dll";
    for (bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "beside the setup" : "in the current folder");
        DirectXRun run;
        run.gameDir = beside ? "CompanionBeside" : "CompanionElsewhere";
        run.workingFolder = "C:\\elsewhere";
        ASSERT_TRUE(makeFolders(folderOf(run.setupPath)));
        ASSERT_TRUE(makeFolders(run.workingFolder));
        std::string besideSetup = joinWindowsPath(folderOf(run.setupPath), kCompanion);
        std::string inWorkingFolder = joinWindowsPath(run.workingFolder, kCompanion);
        DeleteFileA(besideSetup.c_str());
        DeleteFileA(inWorkingFolder.c_str());
        ASSERT_TRUE(CopyFileA(fixtureLibrary().c_str(), (beside ? besideSetup : inWorkingFolder).c_str(), FALSE));
        ASSERT_TRUE(writeFileBytes(joinWindowsPath(folderOf(run.setupPath), "dsetup.dll.companion"), kCompanion));
        SetupProcess setup;
        ASSERT_TRUE(finishWizard(setup, run));
        expectResultBox(setup, std::string(kSucceeded) + "DirectX のセットアップが成功しました。", BoxIcon::None);
        expectQuietEnd(setup);
        std::vector<std::string> expected = {"load", "call owner=0 root=C:\\dist\\directx flags=10000",
                                             beside ? "companion loaded" : "companion missing", "free"};
        EXPECT_EQ(expected, fileLines(libraryLog(run)));
        DeleteFileA(joinWindowsPath(folderOf(run.setupPath), "dsetup.dll.companion").c_str());
    }
}

struct FlagsCase {
    const char* installDirectX;
    const char* flags;
};

class DirectXFlags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(DirectXFlags, FollowInstallDirectX) {
    DirectXRun run;
    run.installDirectX = GetParam().installDirectX;
    run.gameDir = std::string("Game") + GetParam().installDirectX;
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run));
    expectResultBox(setup, std::string(kSucceeded) + "DirectX のセットアップが成功しました。", BoxIcon::None);
    expectQuietEnd(setup);
    EXPECT_EQ(oneCall("C:\\dist\\directx", GetParam().flags), fileLines(libraryLog(run)));
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectXFlags,
                         ::testing::Values(FlagsCase{"0", "10000"}, FlagsCase{"1", "10008"}, FlagsCase{"2", "10010"},
                                           FlagsCase{"3", "10018"}),
                         [](const ::testing::TestParamInfo<FlagsCase>& info) {
                             return std::string("InstallDirectX") + info.param.installDirectX;
                         });

TEST(DirectXRootPath, OfASetupInTheRootOfADriveIsItsDirectXFolder) {
    DirectXRun run;
    run.setupPath = "D:\\SETUP.EXE";
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run));
    expectResultBox(setup, std::string(kSucceeded) + "DirectX のセットアップが成功しました。", BoxIcon::None);
    expectQuietEnd(setup);
    EXPECT_EQ(oneCall("D:\\directx", "10000"), fileLines(libraryLog(run)));
}

TEST(DirectXStep, IsNotRunWhenTheBoxIsLeftUnticked) {
    DirectXRun run;
    run.tick = false;
    run.result = 1;
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run));
    expectQuietEnd(setup);
    EXPECT_FALSE(fileExists(libraryLog(run))) << "the library was loaded";
}

// Under Wine ExitWindowsEx returns and nothing restarts: the setup then
// ends as after No.
class RestartQuestion : public ::testing::TestWithParam<int> {};

TEST_P(RestartQuestion, IsAskedAfterASetupThatNeedsARestart) {
    DirectXRun run;
    run.result = 1;
    run.gameDir = GetParam() == IDYES ? "GameYes" : "GameNo";
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run));
    expectResultBox(setup, std::string(kSucceeded) + "DirectX のセットアップが成功しました。再起動して下さい。",
                    BoxIcon::None);
    MessageBoxInfo question;
    expectRestartQuestion(setup, question);
    answerMessageBox(question, GetParam());
    expectQuietEnd(setup);
}

// The self-removal script is started first: the setup raises its own
// priority once the script runs, so that it ends before the script's next
// try, and waits for the answer at that priority.
TEST(RestartQuestion, FollowsTheStartOfTheSelfRemovalScript) {
    DirectXRun run;
    run.result = 1;
    run.arguments = "/d\"\"";
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run));
    expectResultBox(setup, std::string(kSucceeded) + "DirectX のセットアップが成功しました。再起動して下さい。",
                    BoxIcon::None);
    MessageBoxInfo question;
    expectRestartQuestion(setup, question);
    EXPECT_EQ((DWORD)HIGH_PRIORITY_CLASS, GetPriorityClass(setup.process));
    // The script's path is quoted.
    EXPECT_TRUE(scriptRuns(setup)) << ::testing::PrintToString(childCommandLines(setup));
    answerMessageBox(question, IDNO);
    expectQuietEnd(setup);
    EXPECT_TRUE(waitUntil([&] { return !fileExists(run.setupPath); }, kScriptTimeoutMs))
        << run.setupPath << " is still there";
}

INSTANTIATE_TEST_SUITE_P(Answers, RestartQuestion, ::testing::Values(IDYES, IDNO),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == IDYES ? "Yes" : "No");
                         });

// Runs a self-removing setup whose DirectX step asks for a restart, up to
// the open restart question.
void openRestartQuestionOfASelfRemovingSetup(SetupProcess& setup, DirectXRun& run, MessageBoxInfo& question) {
    run.result = 1;
    run.arguments = "/d\"\"";
    ASSERT_TRUE(finishWizard(setup, run));
    expectResultBox(setup, std::string(kSucceeded) + "DirectX のセットアップが成功しました。再起動して下さい。",
                    BoxIcon::None);
    expectRestartQuestion(setup, question);
}

// The player may leave the question open for as long as he likes: the
// script waits for the end of the setup, not for a time, and removes the
// executable within moments of No.
TEST(SelfRemovalAtTheRestartQuestion, OutlastsAQuestionLeftOpenPastTwoMinutes) {
    DirectXRun run;
    run.setupPath = "C:\\slow answer\\SETUP.EXE";
    run.gameDir = "SlowAnswer";
    SetupProcess setup;
    MessageBoxInfo question;
    ASSERT_NO_FATAL_FAILURE(openRestartQuestionOfASelfRemovingSetup(setup, run, question));
    // Longer than the 120 tries of a second each that the script has for an
    // executable that cannot be deleted. The wait is on the script's own
    // process rather than on a list of processes read again and again,
    // which a loaded machine now and then fails to give.
    HANDLE script = openChildProcess(setup, scriptCommandLine());
    ASSERT_NE(nullptr, script) << ::testing::PrintToString(childCommandLines(setup));
    EXPECT_EQ((DWORD)WAIT_TIMEOUT, WaitForSingleObject(script, 140000)) << "the script ended during the question";
    CloseHandle(script);
    ASSERT_TRUE(fileExists(run.setupPath));
    answerMessageBox(question, IDNO);
    expectQuietEnd(setup);
    EXPECT_TRUE(waitUntil([&] { return !fileExists(run.setupPath); })) << run.setupPath << " is still there";
    EXPECT_TRUE(waitUntil([&] { return !fileExists(scriptPath()) && !fileExists(lockPath()); }));
}

// A setup that is ended from outside, as by the task manager, still loses
// its executable: the system releases what the setup held.
TEST(SelfRemovalAtTheRestartQuestion, FollowsASetupEndedFromOutside) {
    DirectXRun run;
    run.setupPath = "C:\\ended\\SETUP.EXE";
    run.gameDir = "EndedFromOutside";
    SetupProcess setup;
    MessageBoxInfo question;
    ASSERT_NO_FATAL_FAILURE(openRestartQuestionOfASelfRemovingSetup(setup, run, question));
    ASSERT_TRUE(TerminateProcess(setup.process, 7));
    EXPECT_EQ(7, waitForExit(setup));
    EXPECT_TRUE(waitUntil([&] { return !fileExists(run.setupPath); }, kScriptTimeoutMs))
        << run.setupPath << " is still there";
    EXPECT_TRUE(waitUntil([&] { return !scriptRuns(setup); }));
    EXPECT_FALSE(fileExists(scriptPath()));
    EXPECT_FALSE(fileExists(lockPath()));
}

// A set whose last item lies on disc 2 ends its copy with disc 2 in the
// drive. The setup runs from the main disc, beside it the DirectX library
// and the follow-up program, so it asks for the main disc before each;
// the driver swaps discs by re-pointing the drive.
struct MainDiscCase {
    const char* name;
    bool inserted; // else the player cancels each prompt for it
};

class MainDiscAtTheEnd : public ::testing::TestWithParam<MainDiscCase> {};

TEST_P(MainDiscAtTheEnd, IsAskedForBeforeTheDirectXSetupAndTheFollowUpProgram) {
    const std::string gameDir = std::string("MainDisc") + GetParam().name;
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()
                                   .set("GameDir", gameDir)
                                   .set("InstallDirectX", "0")
                                   .set("InstallFiles0", "GAME,2:DATA2\\B.BIN")
                                   .set("DiskCheckFile0", "DISC0.TAG")
                                   .set("DiskCheckFile2", "DISC2.TAG")
                                   .set("ExecApp", "after_disc.exe,README.TXT")));
    const std::string mainDisc = discFolder('D');
    // The cases share the drive's folder: what an earlier case's run left
    // on its disc goes.
    for (const char* left : {"DATA2", "dsetup.dll.log", "after_disc.exe.ran"})
        ASSERT_TRUE(deleteTree(joinWindowsPath(mainDisc, left)));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(mainDisc, "DISC0.TAG"), "0"));
    ASSERT_TRUE(CopyFileA(fixtureLibrary().c_str(), joinWindowsPath(mainDisc, "dsetup.dll").c_str(), FALSE));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(mainDisc, "dsetup.dll.result"), "0"));
    ASSERT_TRUE(installMarker(joinWindowsPath(mainDisc, "after_disc.exe")));
    std::string secondDisc = spareDiscFolder("disc2-" + gameDir);
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(secondDisc, "DISC2.TAG"), "2"));
    ASSERT_TRUE(writeFileBytes(joinWindowsPath(secondDisc, "DATA2\\B.BIN"), std::string(300, 'b')));

    SetupProcess setup;
    SetupStart start;
    start.program = "D:\\SETUP.EXE";
    ASSERT_TRUE(startSetup(setup, start));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    pressButton(wizard, IDC_DIRECTX);
    ASSERT_TRUE(settleDialog(wizard));
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, kTypePageText));
    pressButton(wizard, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, kDestinationPageText));
    pressButton(wizard, IDOK);

    const std::string title = "「" + expectedGameTitle() + "」";
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    ASSERT_EQ(title + "ディスク 2 を入れて下さい", box.text);
    std::string mainDiscAside = ejectDisc('D');
    ASSERT_FALSE(mainDiscAside.empty());
    ASSERT_TRUE(insertDisc('D', secondDisc));
    answerMessageBox(box, IDOK);
    ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, finishedText())) << controlText(wizard, IDC_INFO);
    pressButton(wizard, IDOK);

    // The main disc is asked for with the copy's own prompt.
    const std::string mainDiscPrompt = title + "ディスク 0 を入れて下さい";
    ASSERT_TRUE(waitForMessageBox(setup, box)) << "the main disc was not asked for";
    EXPECT_EQ(mainDiscPrompt, box.text);
    EXPECT_EQ(wizardCaption(), box.caption);
    EXPECT_TRUE(box.hasButtons({IDOK, IDCANCEL}));
    const std::string ran = joinWindowsPath(mainDiscAside, "after_disc.exe.ran");
    if (GetParam().inserted) {
        // OK with disc 2 still in the drive asks again.
        answerMessageBox(box, IDOK);
        ASSERT_TRUE(waitForMessageBox(setup, box));
        EXPECT_EQ(mainDiscPrompt, box.text);
        ASSERT_FALSE(ejectDisc('D').empty());
        ASSERT_TRUE(insertDisc('D', mainDiscAside));
        answerMessageBox(box, IDOK);
        expectResultBox(setup, std::string(kSucceeded) + "DirectX のセットアップが成功しました。", BoxIcon::None);
        expectQuietEnd(setup);
        EXPECT_EQ(oneCall("D:\\directx", "10000"), fileLines(joinWindowsPath(mainDisc, "dsetup.dll.log")));
        EXPECT_TRUE(waitForFile(joinWindowsPath(mainDisc, "after_disc.exe.ran")))
            << "the follow-up program was not started";
    } else {
        answerMessageBox(box, IDCANCEL);
        expectResultBox(setup, title + "ディスク 0 が入っていないため、DirectX のセットアップを行いませんでした",
                        BoxIcon::Warning);
        ASSERT_TRUE(waitForMessageBox(setup, box));
        EXPECT_EQ(mainDiscPrompt, box.text);
        answerMessageBox(box, IDCANCEL);
        expectResultBox(setup, title + "ディスク 0 が入っていないため、after_disc.exe を起動しませんでした",
                        BoxIcon::Warning);
        expectQuietEnd(setup);
        EXPECT_FALSE(fileExists(joinWindowsPath(mainDiscAside, "dsetup.dll.log"))) << "the library was called";
        EXPECT_FALSE(fileExists(ran)) << "the follow-up program was started";
    }
    // The installation is complete either way.
    EXPECT_EQ(300,
              fileSize(joinWindowsPath(joinWindowsPath(programFilesFolder(), "Maker"), gameDir) + "\\DATA2\\B.BIN"));
}

INSTANTIATE_TEST_SUITE_P(Cases, MainDiscAtTheEnd,
                         ::testing::Values(MainDiscCase{"Inserted", true}, MainDiscCase{"Cancelled", false}),
                         [](const ::testing::TestParamInfo<MainDiscCase>& info) {
                             return std::string(info.param.name);
                         });

const char kFollowUp[] = "C:\\follow up\\AFTER.EXE";

std::string followUpSetting() {
    return "\"" + std::string(kFollowUp) + "\",README.TXT";
}

// The follow-up program gets one argument, the quoted path inside
// installDir, also after a failed DirectX step, and only once that step's
// box has been answered.
TEST(FollowUpProgram, StartsAfterAFailedDirectXStepWithTheQuotedPathInsideInstallDir) {
    ASSERT_TRUE(installMarker(kFollowUp));
    DirectXRun run;
    run.result = -9;
    run.workingFolder = "C:\\dist";
    ASSERT_TRUE(makeFolders(run.workingFolder));
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run, discFor(run).set("ExecApp", followUpSetting())));
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ(std::string(kFailed) + "内部エラーが発生しました。", box.text);
    EXPECT_FALSE(fileExists(std::string(kFollowUp) + ".ran")) << "started before the DirectX step had ended";
    answerMessageBox(box, IDOK);
    expectQuietEnd(setup);

    ASSERT_TRUE(waitForFile(std::string(kFollowUp) + ".ran")) << "the follow-up program was not started";
    MarkerRun ran = markerRun(kFollowUp);
    ASSERT_TRUE(ran.ran);
    // The same command line by either route: the shell quotes the program's
    // path as the disc does.
    EXPECT_EQ("\"" + std::string(kFollowUp) + "\" \"" + joinWindowsPath(defaultInstallDir(), "README.TXT") + "\"",
              ran.commandLine);
    EXPECT_EQ("C:\\dist", ran.folder) << "the follow-up program inherits the setup's working folder";
    EXPECT_EQ(kShownNormally, ran.show);
}

// A bare program name is looked for in the system's folders, never in the
// working folder the player started the setup from.
TEST(FollowUpProgram, ByABareNameIsNotTakenFromTheWorkingFolder) {
    std::string planted = "C:\\downloads\\notepad.exe";
    std::string system = joinWindowsPath(systemFolder(), "notepad.exe");
    ASSERT_TRUE(installMarker(planted));
    // The system's Notepad is replaced by the marker for the test. Wine
    // would run its own built-in Notepad instead of a file there unless
    // its settings say to take the file. The prefix's files are links to
    // the shared template, so the old one is deleted, not overwritten.
    ASSERT_TRUE(DeleteFileA(system.c_str()));
    ASSERT_TRUE(installMarker(system));
    HKEY overrides;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", 0, NULL, 0,
                                             KEY_SET_VALUE, NULL, &overrides, NULL));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(overrides, "notepad.exe", 0, REG_SZ, (const BYTE*)"native", 7));
    RegCloseKey(overrides);

    DirectXRun run;
    run.tick = false;
    run.workingFolder = "C:\\downloads";
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run, discFor(run).set("ExecApp", "notepad.exe,README.TXT")));
    expectQuietEnd(setup);
    ASSERT_TRUE(waitForFile(system + ".ran")) << "the system's program was not started";
    MarkerRun ran = markerRun(system);
    ASSERT_TRUE(ran.ran);
    std::string argument = "\"" + joinWindowsPath(defaultInstallDir(), "README.TXT") + "\"";
    // Started by the setup, the command line is the disc's; the desktop's
    // shell is handed the system's program by its full path, found by the
    // setup (the shell would look in the working folder first).
    if (startedBySetup(ran, setup))
        EXPECT_EQ("notepad.exe " + argument, ran.commandLine);
    else
        EXPECT_EQ(shellCommandLine(system, argument), ran.commandLine);
    EXPECT_EQ("C:\\downloads", ran.folder);
    EXPECT_EQ(kShownNormally, ran.show);
    EXPECT_FALSE(fileExists(planted + ".ran")) << "the program in the working folder was started";
}

// A program that only the setup's system folder holds. On 64-bit Windows
// that is the 32-bit one (the setup's System32 is redirected there), which
// the 64-bit desktop shell does not know by the name C:\windows\system32:
// the shell must be handed the folder's own path.
TEST(FollowUpProgram, InTheSetupsSystemFolderAloneIsStartedFromThere) {
    // Put there through this 32-bit program's own view of the folder.
    std::string tool = joinWindowsPath(systemFolder(), "only_here_tool.exe");
    ASSERT_TRUE(installMarker(tool));
    DirectXRun run;
    run.tick = false;
    SetupProcess setup;
    ASSERT_TRUE(finishWizard(setup, run, discFor(run).set("ExecApp", "only_here_tool.exe,README.TXT")));
    expectQuietEnd(setup);
    ASSERT_TRUE(waitForFile(tool + ".ran")) << "the program found in the system folder was not started";
    MarkerRun ran = markerRun(tool);
    ASSERT_TRUE(ran.ran);
    std::string argument = "\"" + joinWindowsPath(defaultInstallDir(), "README.TXT") + "\"";
    if (startedBySetup(ran, setup)) {
        EXPECT_EQ("only_here_tool.exe " + argument, ran.commandLine);
    } else {
        // The name of the folder for both sides: the 32-bit system folder's
        // own on 64-bit Windows, the system folder on 32-bit Windows.
        char folder[MAX_PATH] = {};
        UINT length = GetSystemWow64DirectoryA(folder, sizeof folder);
        std::string shared = length > 0 && length < sizeof folder ? folder : systemFolder();
        EXPECT_EQ(0, lstrcmpiA(shellCommandLine(joinWindowsPath(shared, "only_here_tool.exe"), argument).c_str(),
                               ran.commandLine.c_str()))
            << ran.commandLine;
    }
}

TEST(FollowUpProgram, IsNeverStartedAfterCancel) {
    ASSERT_TRUE(installMarker(kFollowUp));
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("ExecApp", followUpSetting())));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    cancelWizardExpectingInterruption(setup, wizard);
    // Whatever the setup started itself belongs to its job; what the
    // desktop's shell started for it runs by the time the setup has ended.
    ASSERT_TRUE(waitForJobToEnd(setup));
    EXPECT_TRUE(waitUntil([] { return !programRuns("AFTER.EXE"); }));
    EXPECT_FALSE(fileExists(std::string(kFollowUp) + ".ran"));
}

} // namespace
