#include "common/common.h"
#include "config/setup_state.h"
#include "install/install.h"
#include "message_box_catcher.h"
#include "shell_operation_recorder.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <string.h>
#include <stdio.h>

#include <string>
#include <vector>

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

bool valueExists(HKEY root, const char* subkey, const char* name) {
    HKEY key;
    if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    bool found = RegQueryValueExA(key, name, NULL, NULL, NULL, NULL) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

// A key of the game's own below the game key keeps it: the values the
// records write go from it, or every later run would start a game that is
// gone; what the game wrote there itself stays.
TEST_F(RollBackInstallation, GameKeyWithAnotherSubkeyStaysWithoutTheRecordsValues) {
    createKey(HKEY_CURRENT_USER, "Software\\Maker\\Game\\Config");
    resetSetupState();
    copyText(g_state.config.CompanyName, "Maker");
    copyText(g_state.config.GameDir, "Game");
    copyText(g_state.installRoot, "D:\\Games");
    g_state.gameInstanceId.Data1 = 7;
    ASSERT_TRUE(writeProductKey());
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\Game", 0, KEY_SET_VALUE, &key));
    RegSetValueExA(key, "Volume", 0, REG_SZ, (const BYTE*)"3", 2);
    RegCloseKey(key);
    g_state.gameInstanceId.Data1 = 0;

    rollBackInstallation(NULL, NULL);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, "Software\\Maker\\Game\\System"));
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, "Software\\Maker\\Game\\Config"));
    for (const char* name : {"InstPath", "InstMode", "DataPath", "GUIDGameExplorerInstall"})
        EXPECT_FALSE(valueExists(HKEY_CURRENT_USER, "Software\\Maker\\Game", name)) << name;
    EXPECT_TRUE(valueExists(HKEY_CURRENT_USER, "Software\\Maker\\Game", "Volume"));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

const char kShellFoldersKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The Start-menu step and the Play task of a run, made for real below a
// temporary Programs folder and the user's local application data, then
// rolled back.
class RollBackWhatTheRunMade : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        CoInitialize(NULL);
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        programs_ = std::string(temp) + "made-" + std::to_string(GetCurrentProcessId()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectoryA(programs_.c_str(), NULL));
        DWORD size = sizeof savedPrograms_;
        RegGetValueA(HKEY_CURRENT_USER, kShellFoldersKey, "Programs", RRF_RT_REG_SZ, NULL, savedPrograms_, &size);
        RegSetKeyValueA(HKEY_CURRENT_USER, kShellFoldersKey, "Programs", REG_SZ, programs_.c_str(),
                        (DWORD)programs_.size() + 1);
        copyText(g_state.config.CompanyName, "Maker");
        copyText(g_state.config.GameDir, "Game");
        copyText(g_state.config.GameExe, "Game.exe");
        copyText(g_state.installRoot, "C:\\Games");
        startMenu_ = programs_ + "\\Game";
        addShortcut("Game.exe", "Play");
        addShortcut("http://example.com/", "Web");
    }
    void TearDown() override {
        RegSetKeyValueA(HKEY_CURRENT_USER, kShellFoldersKey, "Programs", REG_SZ, savedPrograms_,
                        (DWORD)strlen(savedPrograms_) + 1);
        CoUninitialize();
    }
    void addShortcut(const char* target, const char* name) {
        ShortcutSpec& shortcut = g_state.config.shortcutSpecs[g_state.config.Shortcuts++];
        copyText(shortcut.target, target);
        copyText(shortcut.name, name);
    }
    std::string playTaskFolder(const char* id) {
        char folder[MAX_PATH] = {};
        SHGetSpecialFolderPathA(NULL, folder, CSIDL_LOCAL_APPDATA, TRUE);
        return std::string(folder) + "\\Microsoft\\Windows\\GameExplorer\\" + id;
    }
    std::string programs_, startMenu_;
    char savedPrograms_[MAX_PATH] = {};
};

// Made by the run, its shortcuts and the folder go; what the user had there
// before, or put there since, stays, and so does the folder that holds it.
TEST_F(RollBackWhatTheRunMade, TakesAwayTheStartMenuShortcutsAndTheFolderItMadeAndNothingElse) {
    struct {
        const char* name;
        bool folderThereBefore;
        bool usersFileBefore;
        bool usersFileSince;
        bool folderStays;
        bool playThereBefore; // Play.lnk of an earlier installation, which the run replaces
    } cases[] = {
        {"made by the run", false, false, false, false, false},
        {"there before, with a shortcut of the user's", true, true, false, true, false},
        {"there before, empty", true, false, false, true, false},
        {"made by the run, the user put a file into it since", false, false, true, true, false},
        {"there before, with a shortcut of the run's name", true, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_state.madeItemCount = 0;
        if (c.folderThereBefore) {
            ASSERT_TRUE(CreateDirectoryA(startMenu_.c_str(), NULL));
        }
        if (c.usersFileBefore) writeBytes(startMenu_ + "\\Mine.lnk", "mine");
        if (c.playThereBefore) writeBytes(startMenu_ + "\\Play.lnk", "earlier");
        ASSERT_TRUE(createStartMenuShortcuts(NULL));
        ASSERT_TRUE(exists(startMenu_ + "\\Play.lnk"));
        ASSERT_TRUE(exists(startMenu_ + "\\Web.url"));
        if (c.usersFileSince) writeBytes(startMenu_ + "\\Since.txt", "since");

        rollBackInstallation(NULL, NULL);
        // A shortcut the run put in place of one of the same name is no
        // new one: taking it away would leave the name empty.
        EXPECT_EQ(c.playThereBefore, exists(startMenu_ + "\\Play.lnk"));
        EXPECT_FALSE(exists(startMenu_ + "\\Web.url"));
        EXPECT_EQ(c.folderStays, exists(startMenu_));
        EXPECT_EQ(c.usersFileBefore, exists(startMenu_ + "\\Mine.lnk"));
        EXPECT_EQ(c.usersFileSince, exists(startMenu_ + "\\Since.txt"));
        DeleteFileA((startMenu_ + "\\Mine.lnk").c_str());
        DeleteFileA((startMenu_ + "\\Since.txt").c_str());
        DeleteFileA((startMenu_ + "\\Play.lnk").c_str());
        RemoveDirectoryA(startMenu_.c_str());
    }
}

// Another program put a file of its own at the name of one of the run's
// shortcuts (renamed over it, as a planted link would stand there): that
// file is not the run's and stays, and so does the folder it is in.
TEST_F(RollBackWhatTheRunMade, LeavesAFileThatTookTheNameOfTheRunsShortcut) {
    ASSERT_TRUE(createStartMenuShortcuts(NULL));
    writeBytes(startMenu_ + "\\other", "other");
    ASSERT_TRUE(
        MoveFileExA((startMenu_ + "\\other").c_str(), (startMenu_ + "\\Play.lnk").c_str(), MOVEFILE_REPLACE_EXISTING));
    rollBackInstallation(NULL, NULL);
    EXPECT_FALSE(exists(startMenu_ + "\\Web.url"));
    FILE* file = fopen((startMenu_ + "\\Play.lnk").c_str(), "rb");
    ASSERT_NE(nullptr, file) << "the other program's file was deleted";
    char bytes[6] = {};
    fread(bytes, 1, 5, file);
    fclose(file);
    EXPECT_STREQ("other", bytes);
}

// The Play task goes with the folders made for it; a folder that holds a
// task of another run's stays.
TEST_F(RollBackWhatTheRunMade, TakesAwayThePlayTaskAndTheFoldersMadeForIt) {
    const GUID kId = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    const char kIdText[] = "{12345678-9ABC-DEF0-0102-030405060708}";
    struct {
        const char* name;
        bool otherTask; // PlayTasks\1\Other.lnk there before
    } cases[] = {{"the instance's folders made by the run", false},
                 {"PlayTasks there before, with another task", true}};
    std::string instance = playTaskFolder(kIdText);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_state.madeItemCount = 0;
        if (c.otherTask) {
            ASSERT_EQ(0, makeDirectoryTree((instance + "\\PlayTasks\\1").c_str()));
            writeBytes(instance + "\\PlayTasks\\1\\Other.lnk", "other");
        }
        g_state.gameInstanceId = kId;
        createPlayTask(NULL);
        ASSERT_TRUE(exists(instance + "\\PlayTasks\\0\\Play.lnk"));

        rollBackInstallation(NULL, NULL);
        EXPECT_FALSE(exists(instance + "\\PlayTasks\\0"));
        EXPECT_EQ(c.otherTask, exists(instance + "\\PlayTasks\\1\\Other.lnk"));
        EXPECT_EQ(c.otherTask, exists(instance));
        // GameExplorer above it goes too when the run made it.
        EXPECT_EQ(c.otherTask, exists(playTaskFolder("")));
        DeleteFileA((instance + "\\PlayTasks\\1\\Other.lnk").c_str());
        RemoveDirectoryA((instance + "\\PlayTasks\\1").c_str());
        RemoveDirectoryA((instance + "\\PlayTasks").c_str());
        RemoveDirectoryA(instance.c_str());
        RemoveDirectoryA(playTaskFolder("").c_str());
    }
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

// The company folder that the copying made goes when installDir was all it
// held; one that holds another game of the company stays.
TEST_F(RemoveInstallDirectory, TakesAwayTheCompanyFolderTheCopyingMadeWhenItIsLeftEmpty) {
    std::string company = root_ + "\\Maker";
    for (bool anotherGame : {false, true}) {
        SCOPED_TRACE(anotherGame ? "another game of the company beside it" : "installDir alone");
        if (anotherGame) {
            ASSERT_EQ(0, makeDirectoryTree((company + "\\Other").c_str()));
            ASSERT_EQ(0, makeDirectoryTree((installDir_ + "\\SUB").c_str()));
        }
        g_state.madeItemCount = 0;
        ASSERT_TRUE(recordMadeItem(company.c_str()));
        g_state.installDirCreatedByCopy = true;
        removeInstallDirectory();
        EXPECT_FALSE(exists(installDir_));
        EXPECT_EQ(anotherGame, exists(company + "\\Other"));
        EXPECT_EQ(anotherGame, exists(company));
        EXPECT_TRUE(exists(root_));
    }
}

TEST_F(RemoveInstallDirectory, KeepsAFolderTheCopyingDidNotCreate) {
    removeInstallDirectory();
    EXPECT_TRUE(exists(installDir_ + "\\SUB\\save.dat"));
}

} // namespace
