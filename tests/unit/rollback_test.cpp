#include "common/common.h"
#include "config/setup_state.h"
#include "install/install.h"
#include "message_box_catcher.h"
#include "shell_operation_recorder.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

namespace {

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Game";

void createKey(HKEY root, const char* subkey) {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, subkey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL)) << subkey;
    RegSetValueExA(key, "InstPath", 0, REG_SZ, (const BYTE*)"x", 2);
    RegCloseKey(key);
}

bool keyExists(HKEY root, const char* subkey) {
    HKEY key;
    if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class RollBackInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        resetSetupState();
        copyText(g_state.config.CompanyName, "Maker");
        copyText(g_state.config.GameDir, "Game");
        copyText(g_state.setupCaption, "Caption");
        createKey(HKEY_CURRENT_USER, "Software\\Maker\\Game\\System");
        createKey(HKEY_LOCAL_MACHINE, kUninstallKey);
    }
};

TEST_F(RollBackInstallation, DeletesBothRecordsKeepsTheCompanyKeyAndShowsThePendingMessage) {
    g_state.autoAdvance = true;
    MessageBoxCatcher catcher;
    rollBackInstallation(NULL, "pending text");
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\Maker\\Game"));
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software\\Maker"));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(g_state.autoAdvance);
    auto boxes = catcher.boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("pending text", boxes[0].text);
    EXPECT_EQ("Caption", boxes[0].caption);
}

TEST_F(RollBackInstallation, NoPendingMessageShowsNoBox) {
    MessageBoxCatcher catcher;
    rollBackInstallation(NULL, NULL);
    EXPECT_TRUE(catcher.boxes().empty());
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\Maker\\Game"));
}

TEST_F(RollBackInstallation, GameKeyWithAnotherSubkeyStays) {
    createKey(HKEY_CURRENT_USER, "Software\\Maker\\Game\\Saves");
    rollBackInstallation(NULL, NULL);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\Maker\\Game\\System"));
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software\\Maker\\Game\\Saves"));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

// installRoot\Maker\Game with a file in it, under a temporary folder.
class RemoveInstallDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        resetSetupState();
        copyText(g_state.config.CompanyName, "Maker");
        copyText(g_state.config.GameDir, "Game");
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        root_ = std::string(temp) + "remove-" + std::to_string(GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        installDir_ = root_ + "\\Maker\\Game";
        ASSERT_EQ(0, makeDirectoryTree((installDir_ + "\\SUB").c_str()));
        FILE* file = fopen((installDir_ + "\\SUB\\save.dat").c_str(), "wb");
        ASSERT_NE(nullptr, file);
        fclose(file);
        copyText(g_state.installRoot, root_.c_str());
    }
    bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    std::string root_, installDir_;
};

TEST_F(RemoveInstallDirectory, DeletesAFolderThisRunsCopyingCreatedButNotTheCompanyFolder) {
    g_state.installDirCreatedByCopy = true;
    removeInstallDirectory();
    EXPECT_FALSE(exists(installDir_));
    EXPECT_TRUE(exists(root_ + "\\Maker"));
}

// The delete as the shell receives it: for good, not to the Recycle Bin
// (no FOF_ALLOWUNDO), without progress, question or error box, and the one
// folder as a list of one entry.
TEST_F(RemoveInstallDirectory, AsksTheShellForASilentDeleteForGoodOfInstallDirAlone) {
    g_state.installDirCreatedByCopy = true;
    ShellOperationRecorder shell;
    removeInstallDirectory();
    ASSERT_EQ(1u, shell.calls.size());
    EXPECT_EQ((UINT)FO_DELETE, shell.calls[0].function);
    EXPECT_EQ((FILEOP_FLAGS)(FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI), shell.calls[0].flags);
    EXPECT_EQ(oneEntryList(installDir_), shell.calls[0].from);
    EXPECT_EQ(NULL, shell.calls[0].owner);
}

TEST_F(RemoveInstallDirectory, KeepsAFolderTheCopyingDidNotCreate) {
    removeInstallDirectory();
    EXPECT_TRUE(exists(installDir_ + "\\SUB\\save.dat"));
}

}  // namespace
