// The look before the first copy at the files of an earlier installation
// that the copy would replace: which item a held file stops, where each
// item's files land, and which items wait for their disc.
#include "common/common.h"
#include "common/seams.h"
#include "config/setup_state.h"
#include "install/install.h"
#include "file_text.h"
#include "folder_deletion.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <string.h>

#include <string>

namespace {

// The wait for a held file, counted instead of slept; the holder may let
// go at a given pause, as an antivirus or indexer does.
unsigned pausesWhileHeld;
HANDLE letGoAtPause;
unsigned letGoAfter;
void WINAPI countPause(DWORD) {
    if (++pausesWhileHeld == letGoAfter && letGoAtPause != INVALID_HANDLE_VALUE) {
        CloseHandle(letGoAtPause);
        letGoAtPause = INVALID_HANDLE_VALUE;
    }
}

class FilesToReplace : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        base_ = std::string(temp) + "replace-" + std::to_string(GetCurrentProcessId());
        // The disc, and the earlier installation laid out as the copy lays
        // the items GAME, MOVIE and 2:DATA2\C.BIN out.
        for (const char* folder : {"", "\\disc", "\\disc\\GAME", "\\disc\\GAME\\SUB", "\\disc\\MOVIE", "\\disc\\DATA2",
                                   "\\game", "\\game\\SUB", "\\game\\MOVIE", "\\game\\DATA2", "\\game\\GAME"})
            CreateDirectoryA((base_ + folder).c_str(), NULL);
        for (const char* file : {"GAME\\A.BIN", "GAME\\SUB\\B.BIN", "MOVIE\\OP.MPG", "DATA2\\C.BIN"})
            writeFile(base_ + "\\disc\\" + file, "new");
        for (const char* file : {"A.BIN", "SUB\\B.BIN", "MOVIE\\OP.MPG", "DATA2\\C.BIN", "GAME\\A.BIN"})
            writeFile(installed(file), "old");
        copyText(g_state.sourceRoot, (base_ + "\\disc\\").c_str());
        strcpy(g_state.config.diskCheckFiles[2], "DISC2.TAG");
        InstallType& type = g_state.config.installTypes[0];
        strcpy(type.items[0].path, "GAME");
        strcpy(type.items[1].path, "MOVIE");
        strcpy(type.items[2].path, "DATA2\\C.BIN");
        type.items[2].disc = 2;
        pausesWhileHeld = 0;
        letGoAtPause = INVALID_HANDLE_VALUE;
        letGoAfter = 0;
        g_seams.pauseWhileHeld = countPause;
    }
    void TearDown() override {
        if (letGoAtPause != INVALID_HANDLE_VALUE) CloseHandle(letGoAtPause);
        g_seams.pauseWhileHeld = NULL;
        deleteTree(base_);
    }
    std::string installed(const std::string& relative) const { return base_ + "\\game\\" + relative; }
    int heldItem(bool (&checked)[kMaxInstallItems]) {
        memset(checked, 0, sizeof checked);
        return findHeldItem(g_state.config.installTypes[0], (base_ + "\\game").c_str(), checked);
    }
    std::string base_;
};

TEST_F(FilesToReplace, AHeldFileStopsTheItemThatWouldReplaceIt) {
    struct Case {
        const char* held; // below installDir, held as a running game holds it; empty: none
        int item;
    } cases[] = {
        {"", -1},
        // The first folder item's files lie in installDir itself.
        {"SUB\\B.BIN", 0},
        // A later one's in a folder of its name.
        {"MOVIE\\OP.MPG", 1},
        // Not where any item lands: GAME's files do not go to GAME.
        {"GAME\\A.BIN", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        HANDLE game = INVALID_HANDLE_VALUE;
        if (c.held[0] != '\0') {
            game = CreateFileA(installed(c.held).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, game);
        }
        bool checked[kMaxInstallItems];
        pausesWhileHeld = 0;
        EXPECT_EQ(c.item, heldItem(checked));
        // Held past the wait a rename gives a file, about five seconds.
        EXPECT_EQ(c.item >= 0 ? 100u : 0u, pausesWhileHeld);
        if (game != INVALID_HANDLE_VALUE) CloseHandle(game);
    }
    // A read-only file of the earlier installation is no hold: the shell
    // overwrites it.
    ASSERT_TRUE(SetFileAttributesA(installed("A.BIN").c_str(), FILE_ATTRIBUTE_READONLY));
    bool checked[kMaxInstallItems];
    EXPECT_EQ(-1, heldItem(checked));
    SetFileAttributesA(installed("A.BIN").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ("old", readFile(installed("A.BIN")));
}

// Which items' copies replace files of the earlier installation: only
// those copies are read back byte for byte afterwards.
TEST_F(FilesToReplace, EachItemTellsWhetherItReplacesFiles) {
    ASSERT_TRUE(DeleteFileA(installed("MOVIE\\OP.MPG").c_str()));
    bool checked[kMaxInstallItems] = {};
    bool replaces[kMaxInstallItems] = {};
    EXPECT_EQ(-1, findHeldItem(g_state.config.installTypes[0], (base_ + "\\game").c_str(), checked, &replaces));
    EXPECT_TRUE(replaces[0]);
    EXPECT_FALSE(replaces[1]) << "MOVIE lands in a folder of no files";
    // Not looked at before its disc is in.
    EXPECT_FALSE(replaces[2]);
    bool replacesFiles = false;
    EXPECT_TRUE(itemFilesReplaceable(g_state.config.installTypes[0].items[2], (base_ + "\\game").c_str(), false,
                                     &replacesFiles));
    EXPECT_TRUE(replacesFiles);
}

// A holder that lets go within the wait, as an antivirus does, stops
// nothing.
TEST_F(FilesToReplace, AFileLetGoDuringTheWaitIsReplaceable) {
    letGoAtPause =
        CreateFileA(installed("MOVIE\\OP.MPG").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, letGoAtPause);
    letGoAfter = 10;
    bool checked[kMaxInstallItems];
    EXPECT_EQ(-1, heldItem(checked));
    EXPECT_EQ(10u, pausesWhileHeld);
}

// The corrected files and the shortcuts are renamed over their names:
// held so when another program's handle does not share deletion, whatever
// else it shares; a corrected file is looked at where the update writes
// it, a shortcut in the game's Start-menu folder.
TEST_F(FilesToReplace, HeldCorrectedFilesAndShortcutsAreFoundBeforeTheCopy) {
    std::string programs = base_ + "\\programs";
    CreateDirectoryA(programs.c_str(), NULL);
    CreateDirectoryA((programs + "\\Game").c_str(), NULL);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER,
                                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                                             NULL, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, NULL, &key, NULL));
    char saved[MAX_PATH] = {};
    DWORD savedSize = sizeof saved;
    LONG hadValue = RegQueryValueExA(key, "Programs", NULL, NULL, (BYTE*)saved, &savedSize);
    RegSetValueExA(key, "Programs", 0, REG_SZ, (const BYTE*)programs.c_str(), (DWORD)programs.size() + 1);
    strcpy(g_state.config.GameDir, "Game");
    g_state.config.Shortcuts = 2;
    strcpy(g_state.config.shortcutSpecs[0].target, "http://example.com/");
    strcpy(g_state.config.shortcutSpecs[0].name, "Web");
    strcpy(g_state.config.shortcutSpecs[1].target, "GAME.EXE");
    strcpy(g_state.config.shortcutSpecs[1].name, "Play");
    g_state.updateItemCount = 2;
    strcpy(g_state.updateItems[0].path, "README.TXT");
    strcpy(g_state.updateItems[1].path, "SUB\\MANUAL.TXT");
    writeFile(installed("SUB\\MANUAL.TXT"), "old");
    for (const char* file : {"Web.url", "Play.lnk"}) writeFile(programs + "\\Game\\" + file, "old");

    struct Case {
        std::string held;
        DWORD sharing;
        HeldWrite found;
    } cases[] = {
        {"", 0, kNothingHeld},
        {installed("SUB\\MANUAL.TXT"), FILE_SHARE_READ | FILE_SHARE_WRITE, kCorrectedFileHeld},
        // Sharing deletion, the rename goes through.
        {installed("SUB\\MANUAL.TXT"), FILE_SHARE_READ | FILE_SHARE_DELETE, kNothingHeld},
        {programs + "\\Game\\Web.url", FILE_SHARE_READ, kShortcutHeld},
        {programs + "\\Game\\Play.lnk", FILE_SHARE_READ | FILE_SHARE_WRITE, kShortcutHeld},
        // Not a name the run writes.
        {installed("A.BIN"), FILE_SHARE_READ, kNothingHeld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (!c.held.empty()) {
            holder = CreateFileA(c.held.c_str(), GENERIC_READ, c.sharing, NULL, OPEN_EXISTING, 0, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, holder);
        }
        pausesWhileHeld = 0;
        EXPECT_EQ(c.found, findHeldWrittenFile((base_ + "\\game").c_str()));
        EXPECT_EQ(c.found != kNothingHeld ? 100u : 0u, pausesWhileHeld);
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    }
    if (hadValue == ERROR_SUCCESS)
        RegSetValueExA(key, "Programs", 0, REG_SZ, (const BYTE*)saved, (DWORD)strlen(saved) + 1);
    else
        RegDeleteValueA(key, "Programs");
    RegCloseKey(key);
}

TEST_F(FilesToReplace, AnItemOfADiscNotInTheDriveWaitsForItsDisc) {
    HANDLE game =
        CreateFileA(installed("DATA2\\C.BIN").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, game);
    bool checked[kMaxInstallItems];
    EXPECT_EQ(-1, heldItem(checked));
    EXPECT_TRUE(checked[0]);
    EXPECT_TRUE(checked[1]);
    EXPECT_FALSE(checked[2]) << "looked at before its disc was in";
    // Disc 2 in the drive: the file item is looked at where it lands.
    writeFile(base_ + "\\disc\\DISC2.TAG", "2");
    EXPECT_EQ(2, heldItem(checked));
    const InstallFileItem& fileItem = g_state.config.installTypes[0].items[2];
    ASSERT_STREQ("DATA2\\C.BIN", fileItem.path);
    EXPECT_FALSE(itemFilesReplaceable(fileItem, (base_ + "\\game").c_str(), false));
    CloseHandle(game);
    EXPECT_TRUE(itemFilesReplaceable(fileItem, (base_ + "\\game").c_str(), false));
}

} // namespace
