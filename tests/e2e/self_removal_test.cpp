// A setup started with /d removes its own executable after the run: the
// script DELSUP.BAT in the Windows folder waits for the end of the setup,
// which holds DELSUP.LCK until then, deletes the executable, then deletes
// itself, and gives up on an executable that can never be deleted.
#include "started_programs.h"
#include "steps.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>

using namespace e2e;

namespace {

std::string scriptPath() {
    return joinWindowsPath(windowsFolder(), "DELSUP.BAT");
}
std::string pifPath() {
    return joinWindowsPath(windowsFolder(), "DELSUP.PIF");
}
std::string lockPath() {
    return joinWindowsPath(windowsFolder(), "DELSUP.LCK");
}

bool waitUntilGone(const std::string& path, DWORD timeoutMs = kScriptTimeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
        Sleep(50);
    }
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::vector<int> threadPriorities(DWORD processId) {
    std::vector<int> priorities;
    // Wine's snapshot fails now and then on a loaded machine: asked again.
    HANDLE snapshot = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && snapshot == INVALID_HANDLE_VALUE; ++attempt) {
        snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        if (snapshot == INVALID_HANDLE_VALUE) Sleep(50);
    }
    if (snapshot == INVALID_HANDLE_VALUE) return priorities;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread == NULL) continue;
        priorities.push_back(GetThreadPriority(thread));
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return priorities;
}

// Ends at the disc prompt, which is cancelled: no drive holds a disc.
void cancelDiscPrompt(SetupProcess& setup) {
    MessageBoxInfo box;
    expectDiscPrompt(setup, box);
    answerMessageBox(box, IDCANCEL);
    EXPECT_EQ(0, waitForExit(setup));
}

// Starts exe with /d and ends it at the disc prompt, which is cancelled: no
// drive holds a disc. The script is then written and started.
void runSelfRemovingSetup(SetupProcess& setup, const std::string& exe, const std::string& workingFolder = "") {
    SetupStart start;
    start.program = exe;
    start.arguments = "/d\"x\"";
    start.workingFolder = workingFolder;
    ASSERT_TRUE(startSetup(setup, start));
    cancelDiscPrompt(setup);
}

// The folder "100% off\50% more" expanded once more by the command
// interpreter (as Wine's does with a %name% value) is "100 more": a copy
// there must survive. On a machine of another code page the script's bytes
// of the Japanese names would mean other characters.
TEST(SelfRemoval, DeletesTheExecutableInAFolderWithPercentBlanksAndDoubleByteNames) {
    std::string folder = temporaryFolder() + "100% off\\50% more\\セットアップ 表";
    std::string exe = joinWindowsPath(folder, "SETUP.EXE");
    std::string decoy = temporaryFolder() + "100 more\\セットアップ 表\\SETUP.EXE";
    ASSERT_TRUE(makeFolders(folder));
    ASSERT_TRUE(CopyFileA(setupExePath().c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(writeFileBytes(decoy, "decoy"));
    // An earlier script, longer than the new one, and the PIF the script
    // removes as well.
    ASSERT_TRUE(writeFileBytes(scriptPath(), std::string(5000, 'x')));
    ASSERT_TRUE(writeFileBytes(pifPath(), "pif"));

    // Held, the executable stays while the script is read.
    HeldFile held(exe);
    ASSERT_NE(INVALID_HANDLE_VALUE, held.handle);
    SetupProcess setup;
    ASSERT_NO_FATAL_FAILURE(runSelfRemovingSetup(setup, exe));
    std::string script;
    ASSERT_TRUE(readFileBytes(scriptPath(), script));
    // Nothing of the earlier, longer script is left in it; and it is plain
    // ASCII, whatever the paths: the command interpreter reads its bytes in
    // the system's code page, and the paths reach it as characters through
    // its environment.
    EXPECT_EQ(std::string::npos, script.find("xx")) << script;
    EXPECT_EQ(script.end(), std::find_if(script.begin(), script.end(), [](char c) { return (unsigned char)c >= 0x80; }))
        << script;
    EXPECT_TRUE(fileExists(exe));

    held.release();
    EXPECT_TRUE(waitUntilGone(exe)) << exe;
    EXPECT_TRUE(waitUntilGone(scriptPath()));
    EXPECT_TRUE(waitUntilGone(pifPath()));
    EXPECT_TRUE(waitUntilGone(lockPath()));
    EXPECT_TRUE(waitForJobToEnd(setup, kScriptTimeoutMs));
    EXPECT_TRUE(fileExists(decoy)) << "the script deleted another file";
}

// The names in the Windows folder that begin with prefix.
std::vector<std::string> windowsFilesBeginningWith(const std::string& prefix) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(joinWindowsPath(windowsFolder(), prefix + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(entry.cFileName);
    while (FindNextFileA(search, &entry));
    FindClose(search);
    return names;
}

// Ended as it renames its script over DELSUP.BAT, a run leaves the whole
// script under its fresh name beside it; the next run's script goes with
// it, and nothing of either stays in the Windows folder.
TEST(SelfRemoval, ARunEndedAtTheScriptsRenameLeavesNothingOnceTheNextHasRun) {
    std::string exe = "C:\\ended\\SETUP.EXE";
    ASSERT_TRUE(makeFolders("C:\\ended"));
    ASSERT_TRUE(CopyFileA(setupExePath().c_str(), exe.c_str(), FALSE));
    {
        SetupProcess first;
        SetupStart start;
        start.program = exe;
        start.arguments = "/d\"x\"";
        start.debugged = true;
        // The script is the first file the run writes whole.
        start.killAtFunction = "writeFileInPlaceOf";
        start.killAtCall = "SetFileInformationByHandle";
        start.killAtCallNumber = FileRenameInfo;
        ASSERT_TRUE(startSetup(first, start));
        MessageBoxInfo box;
        expectDiscPrompt(first, box);
        answerMessageBox(box, IDCANCEL);
        ASSERT_EQ(kEndedAtKillPoint, waitForExit(first));
    }
    std::vector<std::string> left = windowsFilesBeginningWith("DELSUP.BAT.");
    ASSERT_EQ(1u, left.size()) << "no fresh file of the script";
    EXPECT_TRUE(fileExists(exe));

    SetupProcess setup;
    ASSERT_NO_FATAL_FAILURE(runSelfRemovingSetup(setup, exe));
    EXPECT_TRUE(waitUntilGone(exe)) << exe;
    EXPECT_TRUE(waitUntilGone(scriptPath()));
    EXPECT_TRUE(waitUntilGone(lockPath()));
    EXPECT_TRUE(waitForJobToEnd(setup, kScriptTimeoutMs));
    EXPECT_EQ(std::vector<std::string>{}, windowsFilesBeginningWith("DELSUP."));
}

// /d has taken effect before the bad option: the executable still goes.
TEST(SelfRemoval, FollowsAnOptionError) {
    SetupProcess setup;
    SetupStart start;
    start.copyTo = "C:\\setup copy\\SETUP.EXE";
    start.arguments = "/d\"\"/x";
    ASSERT_TRUE(startSetup(setup, start));
    expectOnlyErrorBoxThenExitZero(setup, "コマンドラインオプションエラー(2)", "SETUP");
    EXPECT_TRUE(waitUntilGone(start.copyTo));
    EXPECT_TRUE(waitUntilGone(scriptPath()));
    EXPECT_TRUE(waitUntilGone(lockPath()));
    EXPECT_TRUE(waitForJobToEnd(setup, kScriptTimeoutMs));
}

// The script's pauses go to the stand-in for ping.exe, which records each
// (programs/pause_standin.cpp); Wine takes a program of the system folder
// from the prefix only when told to.
std::string pauseStandIn() {
    return joinWindowsPath(systemFolder(), "ping.exe");
}

bool installPauseStandIn() {
    HKEY overrides = NULL;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", 0, NULL, 0, KEY_SET_VALUE, NULL, &overrides,
                        NULL) != ERROR_SUCCESS)
        return false;
    const char kNative[] = "native";
    bool set = RegSetValueExA(overrides, "ping.exe", 0, REG_SZ, (const BYTE*)kNative, sizeof kNative) == ERROR_SUCCESS;
    RegCloseKey(overrides);
    return set && CopyFileA(windowsPathOf(PAUSE_STANDIN_PATH).c_str(), pauseStandIn().c_str(), FALSE);
}

// An executable that can never be deleted: the script gives up after its
// 120 tries, a pause of about a second (two echoes of ping) between each
// two, deletes DELSUP.PIF and itself and leaves nothing running.
TEST(SelfRemoval, GivesUpOnAnExecutableThatCannotBeDeleted) {
    std::string exe = "C:\\held\\SETUP.EXE";
    ASSERT_TRUE(makeFolders("C:\\held"));
    ASSERT_TRUE(CopyFileA(setupExePath().c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(writeFileBytes(pifPath(), "pif"));
    ASSERT_TRUE(installPauseStandIn());
    // The script runs in the root of the setup's current drive, where a
    // ping.exe planted by someone else must not be taken for the system's.
    const std::string planted = "C:\\ping.exe";
    ASSERT_TRUE(installMarker(planted));
    HeldFile held(exe);
    ASSERT_NE(INVALID_HANDLE_VALUE, held.handle);
    SetupProcess setup;
    ASSERT_NO_FATAL_FAILURE(runSelfRemovingSetup(setup, exe, "C:\\held"));

    // The script runs on its own, its thread at the lowest priority. (Wine
    // leaves the priority class given to CreateProcess unapplied, so the
    // class cannot be seen here.)
    std::vector<HANDLE> scripts = jobProcessesNamed(setup, "cmd.exe");
    ASSERT_EQ(1u, scripts.size());
    std::vector<int> priorities = threadPriorities(GetProcessId(scripts[0]));
    CloseHandle(scripts[0]);
    EXPECT_NE(priorities.end(), std::find(priorities.begin(), priorities.end(), THREAD_PRIORITY_IDLE));

    EXPECT_TRUE(waitForJobToEnd(setup, 200000)) << runningInJob(setup) << " processes still run";
    EXPECT_TRUE(fileExists(exe));
    EXPECT_FALSE(fileExists(pifPath()));
    EXPECT_FALSE(fileExists(lockPath()));
    EXPECT_FALSE(fileExists(scriptPath()));

    // Every pause while the setup still held the lock came first; after it,
    // one between each two of the 120 tries.
    std::vector<std::string> pauses = fileLines(pauseStandIn() + ".pauses");
    auto whileFree = std::find_if(pauses.begin(), pauses.end(),
                                  [](const std::string& line) { return line.compare(0, 5, "free ") == 0; });
    EXPECT_TRUE(std::all_of(pauses.begin(), whileFree,
                            [](const std::string& line) { return line.compare(0, 5, "lock ") == 0; }));
    EXPECT_EQ(119, std::count_if(whileFree, pauses.end(),
                                 [](const std::string& line) { return line.compare(0, 5, "free ") == 0; }))
        << ::testing::PrintToString(pauses);
    for (const std::string& line : pauses) EXPECT_NE(std::string::npos, line.find("ping.exe\" -n 2 127.0.0.1")) << line;
    EXPECT_FALSE(fileExists(planted + ".ran")) << "the script started " << planted;
}

// The bound counts from the end of the setup: an executable held for half
// a minute after it (a virus scanner reading it, a slow medium) still goes,
// many tries later.
TEST(SelfRemoval, KeepsTryingLongAfterTheSetupHasEnded) {
    std::string exe = "C:\\held a while\\SETUP.EXE";
    ASSERT_TRUE(makeFolders("C:\\held a while"));
    ASSERT_TRUE(CopyFileA(setupExePath().c_str(), exe.c_str(), FALSE));
    HeldFile held(exe);
    ASSERT_NE(INVALID_HANDLE_VALUE, held.handle);
    SetupProcess setup;
    ASSERT_NO_FATAL_FAILURE(runSelfRemovingSetup(setup, exe));

    // The script's tries are a second apart at the least, so it is still
    // at them after 30 s, with far fewer than its 120 used.
    EXPECT_FALSE(waitForJobToEnd(setup, 30000)) << "the script gave up within 30 s of the setup's end";
    EXPECT_TRUE(fileExists(exe));
    held.release();
    EXPECT_TRUE(waitUntilGone(exe)) << exe;
    // It stops trying once the executable is gone, far sooner than its
    // remaining tries would take.
    EXPECT_TRUE(waitUntilGone(scriptPath(), kEventTimeoutMs)) << "the script went on after the deletion";
    EXPECT_TRUE(waitForJobToEnd(setup, kScriptTimeoutMs));
}

} // namespace
