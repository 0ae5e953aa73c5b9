// Shared steps of the installation tests: walking the wizard to the
// destination page, the expected end of an interrupted run, and the places
// where an installation of the default disc (CompanyName Maker, GameDir
// Game) leaves its traces.
#pragma once

#include "driver/driver.h"
#include "resource_ids.h"
#include "steps.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>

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
    std::string list = e2e::joinWindowsPath(e2e::discFolder('D'), relative) + '\0';
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationA(&operation) == 0;
}

inline void expectRecordsGone() {
    EXPECT_FALSE(e2e::registryKeyExists(HKEY_CURRENT_USER, kSystemKey));
    EXPECT_FALSE(e2e::registryKeyExists(HKEY_CURRENT_USER, kGameKey));
    EXPECT_FALSE(e2e::registryKeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

}  // namespace install_test
