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

// Plain ASCII, whatever the paths: the command interpreter reads the
// script's bytes in the system's code page, and its environment hands it
// the paths as characters.
const char kExpectedScript[] = "setlocal EnableDelayedExpansion\r\n"
                               ":Wait\r\n"
                               "del \"!DELSUPLCK!\"\r\n"
                               "if not exist \"!DELSUPLCK!\" goto Ended\r\n"
                               "\"!DELSUPPING!\" -n 2 127.0.0.1 > nul\r\n"
                               "goto Wait\r\n"
                               ":Ended\r\n"
                               "set DELSUPTRIES=0\r\n"
                               ":Loop\r\n"
                               "del \"!DELSUPEXE!\"\r\n"
                               "if not exist \"!DELSUPEXE!\" goto Done\r\n"
                               "set /a DELSUPTRIES=DELSUPTRIES+1\r\n"
                               "if %DELSUPTRIES%==120 goto Done\r\n"
                               "\"!DELSUPPING!\" -n 2 127.0.0.1 > nul\r\n"
                               "goto Loop\r\n"
                               ":Done\r\n"
                               "del \"!DELSUPPIF!\"\r\n"
                               "del \"!DELSUPBAT!\"\r\n";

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
void runSelfRemovingSetup(SetupProcess& setup, const std::string& exe) {
    SetupStart start;
    start.program = exe;
    start.arguments = "/d\"x\"";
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

    // Held, the executable stays until the script's text has been read.
    HeldFile held(exe);
    ASSERT_NE(INVALID_HANDLE_VALUE, held.handle);
    SetupProcess setup;
    ASSERT_NO_FATAL_FAILURE(runSelfRemovingSetup(setup, exe));
    std::string script;
    ASSERT_TRUE(readFileBytes(scriptPath(), script));
    EXPECT_EQ(kExpectedScript, script);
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

// An executable that can never be deleted: the script gives up after its
// tries, about two minutes, deletes DELSUP.PIF and itself and leaves
// nothing running.
TEST(SelfRemoval, GivesUpOnAnExecutableThatCannotBeDeleted) {
    std::string exe = "C:\\held\\SETUP.EXE";
    ASSERT_TRUE(makeFolders("C:\\held"));
    ASSERT_TRUE(CopyFileA(setupExePath().c_str(), exe.c_str(), FALSE));
    ASSERT_TRUE(writeFileBytes(pifPath(), "pif"));
    HeldFile held(exe);
    ASSERT_NE(INVALID_HANDLE_VALUE, held.handle);
    SetupProcess setup;
    ASSERT_NO_FATAL_FAILURE(runSelfRemovingSetup(setup, exe));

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
    EXPECT_TRUE(waitUntilGone(scriptPath()));
    EXPECT_TRUE(waitForJobToEnd(setup, kScriptTimeoutMs));
}

} // namespace
