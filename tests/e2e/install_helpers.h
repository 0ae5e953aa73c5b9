// Shared steps of the installation tests: walking the wizard to the
// destination page, the expected end of an interrupted run, and the places
// where an installation of the default disc (CompanyName Maker, GameDir
// Game) leaves its traces.
#pragma once

#include "driver/driver.h"
#include "folder_deletion.h"
#include "resource_ids.h"
#include "steps.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>
#include <string.h>

#include <string>
#include <vector>

namespace install_test {

const char kGameKey[] = "Software\\Maker\\Game";
const char kSystemKey[] = "Software\\Maker\\Game\\System";
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Game";
const char kShellFoldersKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kDestinationPageText[] = "インストール先を指定して下さい";
const char kTypePageText[] = "インストール方法を選択して下さい";
const char kInterrupted[] = "インストールが中断されました";

inline std::string programFilesFolder() {
    std::string folder;
    e2e::readRegistryString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                            folder);
    return folder;
}

inline std::string installDirUnder(const std::string& root) {
    return e2e::joinWindowsPath(e2e::joinWindowsPath(root, "Maker"), "Game");
}

// Where the default destination puts the game.
inline std::string defaultInstallDir() {
    return installDirUnder(programFilesFolder());
}

inline std::string startMenuFolder() {
    std::string programs;
    e2e::readRegistryString(HKEY_CURRENT_USER, kShellFoldersKey, "Programs", programs);
    return e2e::joinWindowsPath(programs, "Game");
}

inline std::string finishedText() {
    return "「" + e2e::expectedGameTitle() + "」のインストールが完了しました";
}

// Records of an earlier installation, without InstPath (which would make
// the setup start the game instead of the wizard).
inline void writeEarlierRecords() {
    e2e::writeRegistryString(HKEY_CURRENT_USER, kGameKey, "DataPath", "C:\\old\\");
    e2e::writeRegistryString(HKEY_CURRENT_USER, kSystemKey, "Volume", "3");
    e2e::writeRegistryString(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName", "old");
}

// From the welcome page to the destination page with two presses of Next.
inline HWND walkToDestinationPage(const e2e::SetupProcess& setup) {
    HWND wizard = e2e::waitForWizard(setup);
    if (wizard == NULL) {
        ADD_FAILURE() << "no wizard";
        return NULL;
    }
    e2e::pressButton(wizard, IDOK);
    EXPECT_TRUE(e2e::waitForControlText(wizard, IDC_INFO, kTypePageText));
    e2e::pressButton(wizard, IDOK);
    EXPECT_TRUE(e2e::waitForControlText(wizard, IDC_INFO, kDestinationPageText));
    return wizard;
}

// The next box the user sees is the error box of text; it is answered OK.
inline void expectErrorBox(e2e::SetupProcess& setup, const std::string& text) {
    e2e::MessageBoxInfo box;
    ASSERT_TRUE(e2e::waitForMessageBox(setup, box)) << "no box \"" << text << "\"";
    EXPECT_EQ(text, box.text);
    EXPECT_EQ(e2e::wizardCaption(), box.caption);
    EXPECT_EQ(e2e::BoxIcon::Error, box.icon) << e2e::boxIconName(box.icon);
    e2e::answerMessageBox(box, IDOK);
}

// The end of every interrupted run: the interruption box, then exit code 0.
inline void expectInterruptedRun(e2e::SetupProcess& setup) {
    expectErrorBox(setup, kInterrupted);
    EXPECT_EQ(0, e2e::waitForExit(setup));
}

// Takes a file or folder off the disc in drive D: while the setup runs.
inline bool removeFromDisc(const std::string& relative) {
    return deleteTree(e2e::joinWindowsPath(e2e::discFolder('D'), relative));
}

// An instance id as Game Explorer's records name it, {…} in upper case,
// from its 16 stored bytes; "" for a value of another size.
inline std::string guidText(const std::string& bytes) {
    GUID guid = {};
    if (bytes.size() != sizeof guid) return "";
    memcpy(&guid, bytes.data(), sizeof guid);
    WCHAR wide[39];
    StringFromGUID2(guid, wide, 39);
    std::string text;
    for (int i = 0; i < 38; ++i) text += (char)wide[i];
    return text;
}

inline std::vector<std::string> subkeys(HKEY root, const std::string& subkey) {
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    char name[256];
    DWORD size = sizeof name;
    for (DWORD i = 0; RegEnumKeyExA(key, i, name, &size, NULL, NULL, NULL, NULL) == ERROR_SUCCESS; ++i) {
        names.push_back(name);
        size = sizeof name;
    }
    RegCloseKey(key);
    return names;
}

const char kGameUxKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\GameUX";

// Wine's Game Explorer keeps its records in the machine's own registry
// view: on a 64-bit machine the 64-bit one, which this 32-bit program sees
// only when it asks for it (checked in a 64-bit prefix). A 32-bit machine
// ignores the flag.
struct GameUxKey {
    HKEY key = NULL;
    GameUxKey() { RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGameUxKey, 0, KEY_READ | KEY_WOW64_64KEY, &key); }
    ~GameUxKey() {
        if (key != NULL) RegCloseKey(key);
    }
    GameUxKey(const GameUxKey&) = delete;
    GameUxKey& operator=(const GameUxKey&) = delete;
};

// The games Wine's Game Explorer knows, by instance id: it keeps them in
// the machine hive below one key per user.
inline std::vector<std::string> knownGames() {
    std::vector<std::string> games;
    GameUxKey gameUx;
    for (const std::string& user : subkeys(gameUx.key, ""))
        for (const std::string& game : subkeys(gameUx.key, user)) games.push_back(game);
    return games;
}

// Where the Play tasks go, one folder per instance id.
inline std::string gameExplorerFolder() {
    char folder[MAX_PATH] = {};
    SHGetSpecialFolderPathA(NULL, folder, CSIDL_LOCAL_APPDATA, FALSE);
    return e2e::joinWindowsPath(folder, "Microsoft\\Windows\\GameExplorer");
}

// After a rollback of a run that got as far as its shortcuts and its
// registration: nothing of it is left outside installDir either, neither
// the Start-menu folder with its shortcuts, nor the Play task with the
// folders made for it, nor the company folder it made (it would be left
// empty), nor the registration.
inline void expectNothingLeftOutsideInstallDir() {
    EXPECT_FALSE(e2e::folderExists(startMenuFolder())) << startMenuFolder();
    EXPECT_FALSE(e2e::folderExists(gameExplorerFolder())) << gameExplorerFolder();
    EXPECT_TRUE(knownGames().empty());
    std::string company = e2e::joinWindowsPath(programFilesFolder(), "Maker");
    EXPECT_FALSE(e2e::folderExists(company)) << company;
}

inline void expectRecordsGone() {
    EXPECT_FALSE(e2e::registryKeyExists(HKEY_CURRENT_USER, kSystemKey));
    EXPECT_FALSE(e2e::registryKeyExists(HKEY_CURRENT_USER, kGameKey));
    EXPECT_FALSE(e2e::registryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

} // namespace install_test
