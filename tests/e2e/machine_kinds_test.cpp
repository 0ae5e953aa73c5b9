// The machines players have: 64-bit Windows and system code pages other
// than 932. These tests run in every template prefix (CTest registers them
// again for the 64-bit and the code page 1252 one, see tests/CMakeLists.txt).
// What the setup made is read through the wide calls and compared in
// UTF-16, so that the comparison does not pass through any code page of
// this program's: an installation in the code page 1252 prefix must be the
// one of the Japanese prefix, name for name.
#include "install_helpers.h"
#include "started_programs.h"

#include <objbase.h>
#include <shlobj.h>

#include <set>

using namespace e2e;
using namespace install_test;

namespace {

// Names whose code page 932 bytes hold the trail byte 0x5C (ソ 83 5C,
// 表 95 5C): read in another code page, each would split into two names.
const wchar_t kCompanyW[] = L"ソフト表";
const char kCompany[] = "ソフト表";
const wchar_t kManualW[] = L"ソフト表\\表紙.TXT";
const char kManual[] = "ソフト表\\表紙.TXT";
const wchar_t kUninstallRootW[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t kCurrentVersionW[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

std::wstring wideFrom932(const std::string& bytes) {
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(932, 0, bytes.c_str(), -1, wide, MAX_PATH);
    return wide;
}

std::wstring titleW() {
    return wideFrom932(expectedGameTitle());
}

std::set<std::wstring> childrenW(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Every file below the folder, by its path relative to it.
void collectFilesW(const std::wstring& folder, const std::wstring& prefix, std::set<std::wstring>& files) {
    for (const std::wstring& name : childrenW(folder)) {
        std::wstring path = folder + L"\\" + name;
        if (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
            collectFilesW(path, prefix + name + L"\\", files);
        else
            files.insert(prefix + name);
    }
}

std::set<std::wstring> filesBelowW(const std::wstring& folder) {
    std::set<std::wstring> files;
    collectFilesW(folder, L"", files);
    return files;
}

std::set<std::wstring> subkeysW(HKEY root, const std::wstring& subkey, REGSAM view = 0) {
    std::set<std::wstring> names;
    HKEY key;
    if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return names;
    wchar_t name[256];
    DWORD size = 256;
    for (DWORD i = 0; RegEnumKeyExW(key, i, name, &size, NULL, NULL, NULL, NULL) == ERROR_SUCCESS; ++i) {
        names.insert(name);
        size = 256;
    }
    RegCloseKey(key);
    return names;
}

bool readStringW(HKEY root, const std::wstring& subkey, const wchar_t* name, std::wstring& value, REGSAM view = 0) {
    HKEY key;
    if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
    wchar_t data[1024] = {};
    DWORD type = 0, size = sizeof data - sizeof(wchar_t);
    bool ok = RegQueryValueExW(key, name, NULL, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS &&
              type == REG_SZ;
    RegCloseKey(key);
    if (ok) value = data;
    return ok;
}

std::wstring shortcutTargetW(const std::wstring& path) {
    std::wstring target;
    IShellLinkW* link = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkW, (void**)&link)))
        return target;
    IPersistFile* file = NULL;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
        wchar_t buffer[MAX_PATH] = {};
        // The target as the link's item list names it, in UTF-16.
        LPITEMIDLIST items = NULL;
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ)) && SUCCEEDED(link->GetIDList(&items)) && items != NULL) {
            if (SHGetPathFromIDListW(items, buffer)) target = buffer;
            CoTaskMemFree(items);
        }
        file->Release();
    }
    link->Release();
    return target;
}

// The folder the setup proposes: Program Files as a 32-bit program sees it.
std::wstring programFilesW() {
    std::wstring folder;
    readStringW(HKEY_LOCAL_MACHINE, kCurrentVersionW, L"ProgramFilesDir", folder);
    return folder;
}

std::wstring startMenuProgramsW() {
    std::wstring folder;
    readStringW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                L"Programs", folder);
    return folder;
}

bool runsUnderWow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::set<std::wstring> plus(std::set<std::wstring> names, const std::wstring& added) {
    names.insert(added);
    return names;
}

// The machine's system code page, as its locale gives it.
UINT systemCodePage() {
    std::wstring text;
    readStringW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", L"ACP", text);
    return (UINT)_wtoi(text.c_str());
}

struct InstallationOnThisMachine : ::testing::Test {
    void SetUp() override { CoInitialize(NULL); }
    void TearDown() override { CoUninitialize(); }
};

// Folder and file names, the registry keys and values, the Start-menu
// folder and its shortcuts and the uninstall entry, each compared with its
// neighbours before and after, so that a name split at 0x5C (a folder or
// key nested in another of a wrong name) shows as well as a wrong name.
TEST_F(InstallationOnThisMachine, LeavesTheJapaneseNamesOfTheDiscWhateverTheSystemCodePage) {
    SetupIni ini = defaultSetupIni()
                       .set("CompanyName", kCompany)
                       .set("GameDir", expectedGameTitle())
                       .set("InstallFiles0", std::string("GAME,") + kManual)
                       .set("Shortcuts", "2")
                       .set("Shortcut0", "GAME.EXE,ゲーム表")
                       .set("Shortcut1", std::string(kManual) + ",説明書ソ");
    ASSERT_TRUE(writeDisc('D', ini));
    const std::wstring programFiles = programFilesW(), programs = startMenuProgramsW();
    ASSERT_FALSE(programFiles.empty());
    ASSERT_FALSE(programs.empty());
    const std::set<std::wstring> programFilesBefore = childrenW(programFiles), programsBefore = childrenW(programs),
                                 softwareBefore = subkeysW(HKEY_CURRENT_USER, L"Software"),
                                 uninstallBefore = subkeysW(HKEY_LOCAL_MACHINE, kUninstallRootW);
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    ASSERT_EQ(1, waitForExit(setup));

    const std::wstring companyFolder = programFiles + L"\\" + kCompanyW, installDir = companyFolder + L"\\" + titleW();
    EXPECT_EQ(plus(programFilesBefore, kCompanyW), childrenW(programFiles));
    EXPECT_EQ(std::set<std::wstring>{titleW()}, childrenW(companyFolder));
    const std::set<std::wstring> installed = {L"DATA\\DATA.BIN", L"README.TXT", L"setup.dll", kManualW};
    EXPECT_EQ(installed, filesBelowW(installDir));

    const std::wstring gameKey = std::wstring(L"Software\\") + kCompanyW + L"\\" + titleW();
    EXPECT_EQ(plus(softwareBefore, kCompanyW), subkeysW(HKEY_CURRENT_USER, L"Software"));
    EXPECT_EQ(std::set<std::wstring>{titleW()}, subkeysW(HKEY_CURRENT_USER, std::wstring(L"Software\\") + kCompanyW));
    std::wstring instPath;
    EXPECT_TRUE(readStringW(HKEY_CURRENT_USER, gameKey, L"InstPath", instPath));
    EXPECT_EQ(installDir, instPath);

    const std::wstring startMenu = programs + L"\\" + titleW();
    EXPECT_EQ(plus(programsBefore, titleW()), childrenW(programs));
    EXPECT_EQ((std::set<std::wstring>{L"ゲーム表.lnk", L"説明書ソ.lnk"}), childrenW(startMenu));
    EXPECT_EQ(installDir + L"\\GAME.EXE", shortcutTargetW(startMenu + L"\\ゲーム表.lnk"));
    EXPECT_EQ(installDir + L"\\" + kManualW, shortcutTargetW(startMenu + L"\\説明書ソ.lnk"));

    const std::wstring uninstallKey = std::wstring(kUninstallRootW) + L"\\" + titleW();
    EXPECT_EQ(plus(uninstallBefore, titleW()), subkeysW(HKEY_LOCAL_MACHINE, kUninstallRootW));
    std::wstring displayName, uninstallString;
    EXPECT_TRUE(readStringW(HKEY_LOCAL_MACHINE, uninstallKey, L"DisplayName", displayName));
    EXPECT_EQ(titleW(), displayName);
    EXPECT_TRUE(readStringW(HKEY_LOCAL_MACHINE, uninstallKey, L"UninstallString", uninstallString));
    EXPECT_EQ(L"\"" + installDir + L"\\UNINST.EXE\"", uninstallString);
}

// Starts the link as the desktop's shell starts what the player opens:
// cmd's start hands it to ShellExecuteEx. cmd carries no manifest asking
// for code page 932, so it reads the link in the system's code page, as
// the desktop's shell of that system does (this program, which asks for
// 932, would read it as the setup wrote it).
bool startAsTheDesktopDoes(const std::wstring& link) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(system) + L"\\cmd.exe\" /c start \"\" \"" + link + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(NULL, &command[0], NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, kEventTimeoutMs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// The Start-menu shortcut and the Play task of a game of Japanese names
// start it on any system code page: the shell of a 1252 system reads a
// link's text in its own code page, where the names' code page 932 bytes
// mean other characters and the target is not found.
TEST_F(InstallationOnThisMachine, ShortcutsAndThePlayTaskStartTheGameFromTheDesktop) {
    SetupIni ini = defaultSetupIni()
                       .set("CompanyName", kCompany)
                       .set("GameDir", expectedGameTitle())
                       .set("Shortcut0", "GAME.EXE,ゲーム表");
    ASSERT_TRUE(writeDisc('D', ini));
    ASSERT_TRUE(installMarker(joinWindowsPath(discFolder('D'), "GAME\\GAME.EXE")));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    ASSERT_EQ(1, waitForExit(setup));

    const std::string game = joinWindowsPath(
        joinWindowsPath(joinWindowsPath(programFilesFolder(), kCompany), expectedGameTitle()), "GAME.EXE");
    ASSERT_TRUE(fileExists(game));
    std::set<std::wstring> instances = childrenW(wideFrom932(gameExplorerFolder()));
    ASSERT_EQ(1u, instances.size());
    const std::wstring links[] = {
        startMenuProgramsW() + L"\\" + titleW() + L"\\ゲーム表.lnk",
        wideFrom932(gameExplorerFolder()) + L"\\" + *instances.begin() + L"\\PlayTasks\\0\\Play.lnk",
    };
    for (const std::wstring& link : links) {
        SCOPED_TRACE(link.substr(link.find_last_of(L'\\') + 1) == L"Play.lnk" ? "Play task" : "Start menu");
        DeleteFileA((game + ".ran").c_str());
        ASSERT_TRUE(startAsTheDesktopDoes(link));
        EXPECT_TRUE(waitForFile(game + ".ran")) << "the link started nothing";
    }
}

// Where the game lands: the 32-bit setup on a 64-bit machine is given
// Program Files (x86), and its machine records go to the 32-bit registry
// view (Wow6432Node), where the 64-bit view does not see them; the
// records of the user are in one view on every machine.
TEST_F(InstallationOnThisMachine, LandsInTheFoldersAndRegistryViewOfA32BitProgram) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    ASSERT_EQ(1, waitForExit(setup));
    const bool wow64 = runsUnderWow64();
    const std::wstring programFiles = wow64 ? L"C:\\Program Files (x86)" : L"C:\\Program Files";
    EXPECT_EQ(programFiles, programFilesW());
    const std::wstring installDir = programFiles + L"\\Maker\\Game";
    EXPECT_EQ((std::set<std::wstring>{L"DATA\\DATA.BIN", L"README.TXT", L"setup.dll"}), filesBelowW(installDir));

    const std::wstring uninstallKey = std::wstring(kUninstallRootW) + L"\\Game";
    std::wstring displayName;
    EXPECT_TRUE(readStringW(HKEY_LOCAL_MACHINE, uninstallKey, L"DisplayName", displayName, KEY_WOW64_32KEY));
    EXPECT_EQ(titleW(), displayName);
    // A 32-bit machine ignores the flag: there the one view holds it.
    EXPECT_EQ(!wow64, readStringW(HKEY_LOCAL_MACHINE, uninstallKey, L"DisplayName", displayName, KEY_WOW64_64KEY));
    std::wstring instPath;
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        EXPECT_TRUE(readStringW(HKEY_CURRENT_USER, L"Software\\Maker\\Game", L"InstPath", instPath, view)) << view;
        EXPECT_EQ(installDir, instPath);
    }
}

// What a player sees where Windows does not give the setup code page 932
// (an edition without the manifest's element on a machine of another code
// page; one given UTF-8, as Windows 10 gives under its UTF-8 option): one
// box in UTF-16, in Japanese and English, that says where the system
// locale is set, and nothing else; exit code 0, nothing written, not even
// the self-removal script /d asks for.
struct CodePageEdition {
    const char* name;
    const char* path;
    bool refusedOnEveryMachine;
};

const CodePageEdition kCodePageEditions[] = {
    {"WithoutTheElement", NO_CODE_PAGE_EDITION_PATH, false},
    {"GivenUtf8", UTF8_CODE_PAGE_EDITION_PATH, true},
};

const wchar_t kRefusal[] = L"このセットアップを実行するには、日本語のシステム ロケールが必要です。"
                           L"コントロール パネルの「地域」の「管理」タブの「システム ロケールの変更」で"
                           L"「日本語 (日本)」を選び、Windows を再起動してから、もう一度実行して下さい。\n\n"
                           L"This setup needs the Japanese system locale. Choose Japanese (Japan) under "
                           L"Settings > Time & language > Language & region > Administrative language settings > "
                           L"Change system locale\u2026, restart Windows and run the setup again.";

std::wstring windowTextW(HWND window) {
    wchar_t text[2048] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000, &result);
    return text;
}

class CodePageRefusal : public ::testing::TestWithParam<CodePageEdition> {};

TEST_P(CodePageRefusal, OfAnEditionNotGivenCodePage932) {
    const CodePageEdition& edition = GetParam();
    const bool refused = edition.refusedOnEveryMachine || systemCodePage() != 932;
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    const std::string script = joinWindowsPath(windows, "DELSUP.BAT");
    SetupStart start;
    start.program = windowsPathOf(edition.path);
    SetupProcess setup;
    if (!refused) {
        // A Japanese machine gives it code page 932 without being asked.
        ASSERT_TRUE(startSetup(setup, start));
        HWND wizard = waitForWizard(setup);
        ASSERT_NE(nullptr, wizard);
        cancelWizardExpectingInterruption(setup, wizard);
        return;
    }
    DeleteFileA(script.c_str());
    start.copyTo = joinWindowsPath(spareDiscFolder("refusal"), "SETUP.EXE");
    start.arguments = "/d\"x\"";
    ASSERT_TRUE(startSetup(setup, start));
    MessageBoxInfo box;
    ASSERT_TRUE(waitForMessageBox(setup, box));
    EXPECT_EQ(kRefusal, windowTextW(GetDlgItem(box.window, 0xFFFF)));
    EXPECT_EQ(L"SETUP", windowTextW(box.window));
    EXPECT_EQ(BoxIcon::Error, box.icon) << boxIconName(box.icon);
    EXPECT_TRUE(box.hasButtons({IDOK}));
    answerMessageBox(box, IDOK);
    std::string what;
    EXPECT_TRUE(endsWithoutWindow(setup, &what)) << what;
    EXPECT_EQ(0, waitForExit(setup));

    EXPECT_FALSE(fileExists(script));
    EXPECT_TRUE(fileExists(start.copyTo)) << "the executable was removed";
    EXPECT_FALSE(registryKeyExists(HKEY_CURRENT_USER, kGameKey));
    EXPECT_FALSE(registryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(folderExists(defaultInstallDir()));
}

INSTANTIATE_TEST_SUITE_P(Editions, CodePageRefusal, ::testing::ValuesIn(kCodePageEditions),
                         [](const ::testing::TestParamInfo<CodePageEdition>& info) { return info.param.name; });

} // namespace
