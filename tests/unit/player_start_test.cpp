// The programs the setup starts for the player (the installed game, the
// follow-up program, the Explorer window on the Start-menu folder): an
// elevated setup hands them to the desktop's shell, which starts them with
// the signed-in user's rights; otherwise, and whenever that route fails,
// the setup starts the command line itself. Wine gives every program a
// full administrator token and no second account, so which rights a
// started program gets cannot be seen here: the seams choose the token's
// elevation and the shell's answer, and record what each route was given.
#include "app/app.h"
#include "common/common.h"
#include "common/player_start.h"
#include "common/seams.h"
#include "config/config.h"
#include "config/setup_state.h"
#include "install/install.h"

#include <gtest/gtest.h>

#include <exdisp.h>
#include <shlguid.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

struct ShellStart {
    std::string file, arguments, folder;
};
struct DirectStart {
    bool applicationNamed;
    std::string commandLine;
    DWORD flags;
    const char* folder; // NULL: none given, the setup's own
    std::string folderText;
    DWORD startupFlags;
    WORD show;
};

bool g_elevated;
HRESULT g_shellAnswer;
std::vector<ShellStart> g_shellStarts;
std::vector<DirectStart> g_directStarts;

bool fakeElevation() {
    return g_elevated;
}

HRESULT recordShellStart(const char* file, const char* arguments, const char* folder) {
    g_shellStarts.push_back({file, arguments, folder});
    return g_shellAnswer;
}

BOOL WINAPI recordDirectStart(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                              DWORD flags, LPVOID, LPCSTR folder, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION) {
    g_directStarts.push_back({application != NULL, commandLine, flags, folder, folder != NULL ? folder : "",
                              startup->dwFlags, startup->wShowWindow});
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}

std::string modulePath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(NULL, path, sizeof path);
    return path;
}
std::string folderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('\\'));
}
std::string systemFile(const char* name) {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, sizeof folder);
    return std::string(folder) + "\\" + name;
}
std::string windowsFile(const char* name) {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, sizeof folder);
    return std::string(folder) + "\\" + name;
}
std::string currentFolder() {
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    return folder;
}

// A working folder of the test's own for its duration, apart from this
// program's folder, which the program lookup searches first as
// CreateProcessA does.
struct WorkingFolderApart {
    std::string before = currentFolder();
    std::string folder;
    bool entered = false;
    WorkingFolderApart() {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        folder = std::string(temp) + "working-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), NULL);
        entered = SetCurrentDirectoryA(folder.c_str()) != FALSE;
    }
    ~WorkingFolderApart() {
        SetCurrentDirectoryA(before.c_str());
        RemoveDirectoryA(folder.c_str());
    }
};

class StartForPlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        g_seams.runsElevated = fakeElevation;
        g_seams.startThroughDesktopShell = recordShellStart;
        g_seams.createProcess = recordDirectStart;
        g_elevated = true;
        g_shellAnswer = S_OK;
        g_shellStarts.clear();
        g_directStarts.clear();
    }
    void TearDown() override { resetSetupState(); }
    void start(const std::string& commandLine) {
        char line[kMessageSize];
        ASSERT_TRUE(copyText(line, commandLine.c_str()));
        startForPlayer(line, NULL);
    }
    // The direct start as the design has it: the command line alone,
    // shown normally, the working folder given (none: the setup's own), and
    // the default error mode instead of the setup's.
    void expectDirectStart(const std::string& commandLine, const std::string& folder = "") {
        ASSERT_EQ(1u, g_directStarts.size());
        const DirectStart& direct = g_directStarts[0];
        EXPECT_EQ(commandLine, direct.commandLine);
        EXPECT_FALSE(direct.applicationNamed);
        EXPECT_EQ(!folder.empty(), direct.folder != NULL);
        EXPECT_EQ(folder, direct.folderText);
        EXPECT_EQ((DWORD)(NORMAL_PRIORITY_CLASS | CREATE_DEFAULT_ERROR_MODE), direct.flags);
        EXPECT_EQ((DWORD)STARTF_USESHOWWINDOW, direct.startupFlags);
        EXPECT_EQ(SW_SHOW, direct.show);
    }
};

// Each branch of the route for one command line whose program is there.
TEST_F(StartForPlayer, TakesTheDesktopShellOnlyWhenElevatedAndFallsBackWhenItFails) {
    const std::string program = modulePath();
    const std::string commandLine = "\"" + program + "\" \"C:\\a b\\README.TXT\"";
    struct Case {
        const char* name;
        bool elevated;
        HRESULT answer;
        bool shellAsked;
        bool startedDirectly;
    } cases[] = {
        {"not elevated", false, S_OK, false, true},
        {"elevated, the shell starts it", true, S_OK, true, false},
        {"elevated, no desktop shell", true, E_FAIL, true, true},
        {"elevated, the call fails across processes", true, HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_elevated = c.elevated;
        g_shellAnswer = c.answer;
        g_shellStarts.clear();
        g_directStarts.clear();
        start(commandLine);
        ASSERT_EQ(c.shellAsked ? 1u : 0u, g_shellStarts.size());
        if (c.shellAsked) {
            EXPECT_EQ(program, g_shellStarts[0].file);
            EXPECT_EQ("\"C:\\a b\\README.TXT\"", g_shellStarts[0].arguments);
            EXPECT_EQ(currentFolder(), g_shellStarts[0].folder);
        }
        if (c.startedDirectly)
            expectDirectStart(commandLine);
        else
            EXPECT_TRUE(g_directStarts.empty());
    }
}

// The shell would show a box of its own for a program that is not there
// and look for a bare name in the working folder first; such a start goes
// the setup's own way, which fails silently and leaves the working folder
// out where the caller asks it to.
TEST_F(StartForPlayer, AProgramNotFoundOutsideTheWorkingFolderIsStartedDirectly) {
    // Apart from this program's own folder, which is searched first.
    WorkingFolderApart working;
    ASSERT_TRUE(working.entered);
    char planted[MAX_PATH];
    ASSERT_TRUE(copyText(planted, (currentFolder() + "\\planted_tool.exe").c_str()));
    ASSERT_TRUE(CopyFileA(modulePath().c_str(), planted, FALSE));
    const char* lines[] = {"\"C:\\gone\\GAME.EXE\"", "planted_tool.exe \"C:\\x\\README.TXT\"",
                           "C:\\Program Files\\Maker\\GAME.EXE"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        g_directStarts.clear();
        g_shellStarts.clear();
        start(line);
        EXPECT_TRUE(g_shellStarts.empty());
        expectDirectStart(line);
    }
    DeleteFileA(planted);
}

// What each of the setup's starts hands to the shell and, started
// directly, as its command line.
TEST_F(StartForPlayer, EachStartHandsOnItsProgramArgumentsAndFolder) {
    const std::string unit = modulePath();
    const std::string unitName = unit.substr(unit.find_last_of('\\') + 1);
    const std::string gameFolder = folderOf(unit);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\StartMaker");
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\StartMaker\\StartGame", 0, NULL, 0,
                                             KEY_SET_VALUE, NULL, &key, NULL));
    RegSetValueExA(key, "InstPath", 0, REG_SZ, (const BYTE*)gameFolder.c_str(), (DWORD)gameFolder.size() + 1);
    RegCloseKey(key);
    const std::string readme = "\"C:\\Program Files\\StartMaker\\StartGame\\README.TXT\"";

    struct Case {
        const char* name;
        void (*run)();
        std::string file, arguments, commandLine;
        std::string folder; // empty: the setup's own working folder
    } cases[] = {
        // The game: its path alone; a GameExe without extension (here the
        // test program's name without it) is handed on with ".exe" added.
        // The game starts in its installation folder.
        {"game", [] { EXPECT_TRUE(launchInstalledGame()); }, unit, "", "\"" + unit + "\"", gameFolder},
        {"game without extension",
         [] {
             g_state.config.GameExe[strlen(g_state.config.GameExe) - 4] = '\0';
             EXPECT_TRUE(launchInstalledGame());
         },
         unit.substr(0, unit.size() - 4) + ".exe", "", "\"" + unit.substr(0, unit.size() - 4) + "\"", gameFolder},
        // The follow-up program: a bare name is the system's program, its
        // one argument the quoted path inside installDir.
        {"follow-up program", [] { startFollowUpProgram(); }, systemFile("notepad.exe"), readme,
         "notepad.exe " + readme, ""},
        {"Explorer window", [] { openFolderWindow("C:\\Start Menu\\夏色ソ"); }, windowsFile("explorer.exe"),
         "\"C:\\Start Menu\\夏色ソ\"", windowsFile("explorer.exe") + " \"C:\\Start Menu\\夏色ソ\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool elevated : {true, false}) {
            SCOPED_TRACE(elevated ? "elevated" : "not elevated");
            strcpy(g_state.config.CompanyName, "StartMaker");
            strcpy(g_state.config.GameDir, "StartGame");
            strcpy(g_state.config.GameExe, unitName.c_str());
            strcpy(g_state.config.execAppCommand, "notepad.exe");
            strcpy(g_state.config.execAppArgument, "README.TXT");
            strcpy(g_state.installRoot, "C:\\Program Files");
            g_elevated = elevated;
            g_shellStarts.clear();
            g_directStarts.clear();
            c.run();
            if (elevated) {
                ASSERT_EQ(1u, g_shellStarts.size());
                EXPECT_EQ(c.file, g_shellStarts[0].file);
                EXPECT_EQ(c.arguments, g_shellStarts[0].arguments);
                EXPECT_EQ(c.folder.empty() ? currentFolder() : c.folder, g_shellStarts[0].folder);
                EXPECT_TRUE(g_directStarts.empty());
            } else {
                EXPECT_TRUE(g_shellStarts.empty());
                expectDirectStart(c.commandLine, c.folder);
            }
        }
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\StartMaker");
}

// The route itself against Wine's desktop, which answers it: the chain of
// interfaces and the texts handed over (a code page 932 folder, a relative
// path in the arguments that lands in that folder). Not the rights of the
// program: Wine's desktop runs with the same token as everything else.
// Whether this session's desktop offers its shell windows at all. A player's
// running desktop does; Wine's desktop, on a machine running several test
// suites at once, has been seen never to register them in a session (the
// desktop holder waits for them first), and then there is no route to try.
bool desktopOffersShellWindows() {
    HRESULT initialised = CoInitialize(NULL);
    IShellWindows* windows = NULL;
    HRESULT result = CoCreateInstance(CLSID_ShellWindows, NULL, CLSCTX_ALL, IID_IShellWindows, (void**)&windows);
    if (SUCCEEDED(result)) windows->Release();
    if (SUCCEEDED(initialised)) CoUninitialize();
    return result != REGDB_E_CLASSNOTREG;
}

TEST(DesktopShell, StartsTheProgramWithItsArgumentsInTheGivenFolder) {
    if (!desktopOffersShellWindows()) GTEST_SKIP() << "Wine's desktop offers no shell windows in this session";
    const std::string folder = currentFolder() + "\\夏色ソ shell";
    const std::string exported = folder + "\\out.reg";
    CreateDirectoryA(folder.c_str(), NULL);
    DeleteFileA(exported.c_str());
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ShellRoute", 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL));
    RegSetValueExA(key, "Marker", 0, REG_SZ, (const BYTE*)"1", 2);
    RegCloseKey(key);
    // regedit writes the key into the file its arguments name and ends.
    ASSERT_EQ(S_OK, shellExecuteOnDesktop(windowsFile("regedit.exe").c_str(),
                                          "/e out.reg \"HKEY_CURRENT_USER\\Software\\ShellRoute\"", folder.c_str()));
    bool written = false;
    for (int waited = 0; waited < 60000 && !written; waited += 50) {
        HANDLE file = CreateFileA(exported.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            written = GetFileSize(file, NULL) > 0;
            CloseHandle(file);
        }
        if (!written) Sleep(50);
    }
    EXPECT_TRUE(written) << exported << " was not written";
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\ShellRoute");
    DeleteFileA(exported.c_str());
    RemoveDirectoryA(folder.c_str());
}

struct SplitCase {
    const char* commandLine;
    bool splits;
    const char* program;
    const char* arguments;
};

TEST(SplitCommandLine, TakesTheProgramAsTheSystemDoes) {
    const SplitCase cases[] = {
        {"\"C:\\follow up\\AFTER.EXE\" \"C:\\a\\README.TXT\"", true, "C:\\follow up\\AFTER.EXE",
         "\"C:\\a\\README.TXT\""},
        {"notepad.exe \"C:\\a\\README.TXT\"", true, "notepad.exe", "\"C:\\a\\README.TXT\""},
        {"tool.exe /p \t \"x\"  y ", true, "tool.exe", "/p \t \"x\"  y "},
        {"tool.exe\targ", true, "tool.exe", "arg"},
        {"\"C:\\夏色ソ\\GAME.EXE\"", true, "C:\\夏色ソ\\GAME.EXE", ""},
        {"C:\\Program Files\\GAME.EXE", true, "C:\\Program", "Files\\GAME.EXE"},
        {"\"a\"b", true, "a", "b"},
        {"\"no closing quote", true, "no closing quote", ""},
        {"\"\" arg", false, "", ""},
        {"", false, "", ""},
        {" leading", false, "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.commandLine);
        char program[kPathSize];
        const char* arguments = NULL;
        ASSERT_EQ(c.splits, splitCommandLine(c.commandLine, program, &arguments));
        if (!c.splits) continue;
        EXPECT_STREQ(c.program, program);
        EXPECT_STREQ(c.arguments, arguments);
    }
}

TEST(SplitCommandLine, RefusesAProgramThatDoesNotFitAPath) {
    char program[kPathSize];
    const char* arguments;
    for (size_t length : {(size_t)kPathSize - 1, (size_t)kPathSize}) {
        SCOPED_TRACE(length);
        std::string name(length, 'a');
        EXPECT_EQ(length < kPathSize, splitCommandLine((name + " x").c_str(), program, &arguments));
        EXPECT_EQ(length < kPathSize, splitCommandLine(("\"" + name + "\" x").c_str(), program, &arguments));
    }
}

TEST(FindProgramFile, FindsTheSystemsProgramNeverOneInTheWorkingFolder) {
    WorkingFolderApart working;
    ASSERT_TRUE(working.entered);
    std::string planted = currentFolder() + "\\notepad.exe";
    ASSERT_TRUE(CopyFileA(modulePath().c_str(), planted.c_str(), FALSE));
    std::string folder = currentFolder() + "\\folder.exe";
    CreateDirectoryA(folder.c_str(), NULL);
    std::string unit = modulePath();
    struct Case {
        std::string program;
        bool found;
        std::string file;
    } cases[] = {
        {"notepad.exe", true, systemFile("notepad.exe")},
        {"notepad", true, systemFile("notepad.exe")},
        {"regedit.exe", true, windowsFile("regedit.exe")}, // in the Windows folder alone
        {unit, true, unit},
        {unit.substr(0, unit.size() - 4), true, unit.substr(0, unit.size() - 4) + ".exe"},
        {"C:\\gone\\GAME.EXE", false, ""},
        {folder, false, ""}, // a folder is no program
        // Beside the running program (the setup's folder, its disc).
        {"beside-me.exe", true, folderOf(unit) + "\\beside-me.exe"},
    };
    std::string beside = folderOf(unit) + "\\beside-me.exe";
    ASSERT_TRUE(CopyFileA(unit.c_str(), beside.c_str(), FALSE));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        char found[kPathSize] = {};
        ASSERT_EQ(c.found, findProgramFile(c.program.c_str(), found));
        if (c.found) {
            EXPECT_EQ(0, lstrcmpiA(c.file.c_str(), found)) << found;
        }
    }
    DeleteFileA(planted.c_str());
    DeleteFileA(beside.c_str());
    RemoveDirectoryA(folder.c_str());
}

} // namespace
