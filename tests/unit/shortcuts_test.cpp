#include "common/common.h"
#include "common/seams.h"
#include "config/setup_state.h"
#include "install/install.h"
#include "file_text.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <string.h>

#include <string>

namespace {

// Opened below HKEY_CURRENT_USER, which a test can write without administrator rights.
const char kShellFoldersKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// True for files and folders alike.
bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A link that could not be read keeps these defaults. Tests check loaded first, because empty
// texts alone could also come from a link that has none.
struct LinkContent {
    std::string path, description, iconPath;
    int iconIndex = -1;
    bool loaded = false;
};

// Reads a shell link back the way the shell does.
LinkContent readLink(const std::string& linkPath) {
    LinkContent content;
    IShellLinkA* link = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)))
        return content;
    IPersistFile* file = NULL;
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file)) && SUCCEEDED(file->Load(wide, STGM_READ))) {
        char text[MAX_PATH] = {};
        // The target as the link's item list names it, which the shell
        // starts: the link carries no LinkInfo, whose ANSI path Wine's
        // GetPath would give.
        LPITEMIDLIST items = NULL;
        if (SUCCEEDED(link->GetIDList(&items)) && items != NULL) {
            if (!SHGetPathFromIDListA(items, text)) text[0] = '\0';
            CoTaskMemFree(items);
        }
        content.path = text;
        memset(text, 0, sizeof text);
        link->GetDescription(text, sizeof text);
        content.description = text;
        memset(text, 0, sizeof text);
        link->GetIconLocation(text, sizeof text, &content.iconIndex);
        content.iconPath = text;
        content.loaded = true;
    }
    if (file != NULL) file->Release();
    link->Release();
    return content;
}

// A .url file has INI syntax. A missing file or key gives an empty string, which no expected
// address equals.
std::string readUrl(const std::string& urlPath) {
    char url[1024] = {};
    GetPrivateProfileStringA("InternetShortcut", "URL", "", url, sizeof url, urlPath.c_str());
    return url;
}

std::string tempFolder(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id separates test programs running at once. A folder that already exists is
    // simply used again.
    std::string folder = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), NULL);
    return folder;
}

class ShortcutWriters : public ::testing::Test {
  protected:
    void SetUp() override {
        // Needed by readLink() on this thread; TearDown() makes the matching call.
        CoInitialize(NULL);
        // Named after the running test, so no test finds another's files.
        folder_ = tempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { CoUninitialize(); }
    std::string folder_;
};

TEST_F(ShortcutWriters, LinkKeepsTargetDescriptionAndIcon) {
    // 表 (95 5C) has a trail byte that looks like a backslash.
    std::string linkPath = folder_ + "\\表 Play.lnk";
    // The character stands in both the file name and the description, so splitting the path byte
    // by byte or converting either text wrongly would show.
    ASSERT_EQ(S_OK, createLinkShortcut(linkPath.c_str(), "表 Play", "C:\\Games\\Maker\\Game\\Game.exe",
                                       "C:\\Games\\Maker\\Game\\Game.ico"));
    LinkContent link = readLink(linkPath);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ("C:\\Games\\Maker\\Game\\Game.exe", link.path);
    EXPECT_EQ("表 Play", link.description);
    EXPECT_EQ("C:\\Games\\Maker\\Game\\Game.ico", link.iconPath);
    // The field starts at -1, so 0 proves that the index was read from the link.
    EXPECT_EQ(0, link.iconIndex);
}

TEST_F(ShortcutWriters, LinkWithoutIconHasNoIconLocation) {
    std::string linkPath = folder_ + "\\Plain.lnk";
    // NULL means no icon; the link must then carry no icon path, not its target's.
    ASSERT_EQ(S_OK, createLinkShortcut(linkPath.c_str(), "Plain", "C:\\Games\\Maker\\Game\\Game.exe", NULL));
    LinkContent link = readLink(linkPath);
    ASSERT_TRUE(link.loaded);
    EXPECT_EQ("", link.iconPath);
}

TEST_F(ShortcutWriters, UrlShortcutHoldsTheAddressUnchanged) {
    std::string urlPath = folder_ + "\\Site.url";
    ASSERT_EQ(S_OK, createUrlShortcut(urlPath.c_str(), "http://example.com/game/index.html"));
    EXPECT_EQ("http://example.com/game/index.html", readUrl(urlPath));
}

TEST_F(ShortcutWriters, SaveIntoAMissingFolderFailsAndCreatesNothing) {
    std::string linkPath = folder_ + "\\Missing\\Plain.lnk";
    // Both writers report the failed save to their caller and leave the missing parent folder
    // uncreated.
    EXPECT_TRUE(FAILED(createLinkShortcut(linkPath.c_str(), "Plain", "C:\\x.exe", NULL)));
    EXPECT_TRUE(FAILED(createUrlShortcut((folder_ + "\\Missing\\Site.url").c_str(), "http://example.com/")));
    EXPECT_FALSE(exists(folder_ + "\\Missing"));
}

TEST_F(ShortcutWriters, LeavesTheCallersComInitialisationInPlace) {
    // The fixture initialised COM; after the writers' own pairs it must
    // still be usable here.
    createUrlShortcut((folder_ + "\\A.url").c_str(), "http://example.com/");
    IShellLinkA* link = NULL;
    // A writer that closed COM once too often would end the fixture's initialisation, and this
    // call would fail with CO_E_NOTINITIALIZED.
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link));
    if (link != NULL) link->Release();
}

void setProgramsValue(DWORD type, const void* data, DWORD size) {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, kShellFoldersKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL));
    if (data == NULL)
        RegDeleteValueA(key, "Programs");
    else
        RegSetValueExA(key, "Programs", 0, type, (const BYTE*)data, size);
    RegCloseKey(key);
}

TEST(ReadProgramsFolder, ReadsTheValueAndRefusesMissingOrUnterminatedData) {
    resetSetupState();
    const char folder[] = "C:\\users\\someone\\Start Menu\\Programs";
    // sizeof counts the NUL, so the stored string is terminated.
    setProgramsValue(REG_SZ, folder, sizeof folder);
    ASSERT_TRUE(readProgramsFolder());
    EXPECT_STREQ(folder, g_state.programsFolder);

    // 260 bytes without a NUL would leave programsFolder unterminated.
    char full[MAX_PATH];
    memset(full, 'a', sizeof full);
    // REG_BINARY keeps the 260 bytes as given, with no string handling that might add a NUL.
    setProgramsValue(REG_BINARY, full, sizeof full);
    EXPECT_FALSE(readProgramsFolder());
    // A refused value leaves the folder from the last successful read in place.
    EXPECT_STREQ(folder, g_state.programsFolder);

    setProgramsValue(REG_SZ, NULL, 0);
    EXPECT_FALSE(readProgramsFolder());
}

class StartMenuShortcuts : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        CoInitialize(NULL);
        programs_ = tempFolder(
            (std::string("Programs-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()).c_str());
        setProgramsValue(REG_SZ, programs_.c_str(), (DWORD)programs_.size() + 1);
        copyText(g_state.config.CompanyName, "Maker");
        copyText(g_state.config.GameDir, "Game");
        copyText(g_state.installRoot, "C:\\Games");
        startMenu_ = programs_ + "\\Game";
    }
    void TearDown() override { CoUninitialize(); }
    void addShortcut(const char* target, const char* name, const char* icon) {
        ShortcutSpec& shortcut = g_state.config.shortcutSpecs[g_state.config.Shortcuts++];
        copyText(shortcut.target, target);
        copyText(shortcut.name, name);
        copyText(shortcut.icon, icon);
    }
    std::string programs_, startMenu_;
};

TEST_F(StartMenuShortcuts, WritesLinksAndWebShortcutsIntoTheGameFolder) {
    addShortcut("Game.exe", "Play Game", "Game.ico");
    addShortcut("http://example.com/support", "Support", "");
    addShortcut("HTTP://EXAMPLE.COM/", "Upper", "");
    addShortcut("https://example.com/", "Secure", "");
    ASSERT_TRUE(createStartMenuShortcuts(NULL));
    EXPECT_EQ(startMenu_, g_state.startMenuFolder);

    LinkContent play = readLink(startMenu_ + "\\Play Game.lnk");
    ASSERT_TRUE(play.loaded);
    EXPECT_EQ("C:\\Games\\Maker\\Game\\Game.exe", play.path);
    EXPECT_EQ("Play Game", play.description);
    EXPECT_EQ("C:\\Games\\Maker\\Game\\Game.ico", play.iconPath);

    EXPECT_EQ("http://example.com/support", readUrl(startMenu_ + "\\Support.url"));
    EXPECT_FALSE(exists(startMenu_ + "\\Support.lnk"));

    // Only the byte-exact lower-case scheme is a web address. The others
    // become links to installDir joined with the text, which the link's
    // item list keeps as it was given, slashes and all.
    struct {
        const char* name;
        const char* target;
    } notWeb[] = {{"Upper", "C:\\Games\\Maker\\Game\\HTTP://EXAMPLE.COM/"},
                  {"Secure", "C:\\Games\\Maker\\Game\\https://example.com/"}};
    for (const auto& c : notWeb) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(exists(startMenu_ + "\\" + c.name + ".url"));
        LinkContent link = readLink(startMenu_ + "\\" + c.name + ".lnk");
        ASSERT_TRUE(link.loaded);
        EXPECT_EQ(c.target, link.path);
    }
}

// A shortcut that cannot be written fails the step at once: the ones after
// it are not written, and an earlier shortcut left at its name would go on
// leading where it led.
TEST_F(StartMenuShortcuts, AShortcutThatCannotBeWrittenFailsTheStep) {
    // The long name fits a link path only without its extension.
    std::string longName(260 - programs_.size() - 6 - 4, 'n');
    std::string longTarget(245, 't');
    struct Case {
        const char* what;
        const char* target;
        const char* name;
        const char* leftOut; // below the Start-menu folder: nothing there afterwards
    } cases[] = {
        // No folder is made for a name with a folder part.
        {"folder part", "Tools\\Setup.exe", "Tools\\Setup", "Tools"},
        {"name too long", "Game.exe", longName.c_str(), ""},
        {"target too long", longTarget.c_str(), "Long Target", "Long Target.lnk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_state.config.Shortcuts = 0;
        addShortcut(c.target, c.name, "");
        addShortcut("Game.exe", "Play Game", "");
        EXPECT_FALSE(createStartMenuShortcuts(NULL));
        if (c.leftOut[0] != '\0') {
            EXPECT_FALSE(exists(startMenu_ + "\\" + c.leftOut));
        }
        EXPECT_FALSE(exists(startMenu_ + "\\Play Game.lnk")) << "written after the failure";
    }
}

// The wait for a held file, counted instead of slept.
unsigned pausesWhileHeld;
void WINAPI countPause(DWORD) {
    ++pausesWhileHeld;
}

// An earlier shortcut that another program holds without delete sharing
// is waited for as every rename is, then fails the step; it stays whole,
// leading where it led.
TEST_F(StartMenuShortcuts, AHeldEarlierShortcutFailsTheStepAfterTheWait) {
    CreateDirectoryA(startMenu_.c_str(), NULL);
    for (const char* kind : {"Play Game.lnk", "Web.url"}) {
        SCOPED_TRACE(kind);
        std::string path = startMenu_ + "\\" + kind;
        writeFile(path, "old shortcut");
        HANDLE holder =
            CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, holder);
        pausesWhileHeld = 0;
        g_seams.pauseWhileHeld = countPause;
        g_state.config.Shortcuts = 0;
        if (strcmp(kind, "Web.url") == 0)
            addShortcut("http://example.com/", "Web", "");
        else
            addShortcut("Game.exe", "Play Game", "");
        EXPECT_FALSE(createStartMenuShortcuts(NULL));
        EXPECT_GT(pausesWhileHeld, 10u) << "not waited for";
        CloseHandle(holder);
        EXPECT_EQ("old shortcut", readFile(path));
        g_seams.pauseWhileHeld = NULL;
    }
}

TEST_F(StartMenuShortcuts, NameWithAFolderPartIsSavedWhenThatFolderExists) {
    CreateDirectoryA(startMenu_.c_str(), NULL);
    // With the subfolder in place the same shortcut that is lost in the test above gets saved.
    CreateDirectoryA((startMenu_ + "\\Tools").c_str(), NULL);
    addShortcut("Tools\\Setup.exe", "Tools\\Setup", "");
    ASSERT_TRUE(createStartMenuShortcuts(NULL));
    EXPECT_EQ("C:\\Games\\Maker\\Game\\Tools\\Setup.exe", readLink(startMenu_ + "\\Tools\\Setup.lnk").path);
}

TEST_F(StartMenuShortcuts, NoShortcutsStillMakesTheFolder) {
    ASSERT_TRUE(createStartMenuShortcuts(NULL));
    // The attributes are read here because exists() would accept a plain file too.
    DWORD attributes = GetFileAttributesA(startMenu_.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(StartMenuShortcuts, ExistingFolderIsReusedAndItsShortcutsReplaced) {
    CreateDirectoryA(startMenu_.c_str(), NULL);
    // Target and description both differ from the new shortcut's, so the checks below can tell a
    // replaced link from one left alone.
    createLinkShortcut((startMenu_ + "\\Play Game.lnk").c_str(), "old", "C:\\old.exe", NULL);
    addShortcut("Game.exe", "Play Game", "");
    ASSERT_TRUE(createStartMenuShortcuts(NULL));
    LinkContent link = readLink(startMenu_ + "\\Play Game.lnk");
    EXPECT_EQ("C:\\Games\\Maker\\Game\\Game.exe", link.path);
    EXPECT_EQ("Play Game", link.description);
}

TEST_F(StartMenuShortcuts, MissingProgramsValueFails) {
    // Removes the value that SetUp() wrote. The lookup then fails before any folder is made.
    setProgramsValue(REG_SZ, NULL, 0);
    addShortcut("Game.exe", "Play Game", "");
    EXPECT_FALSE(createStartMenuShortcuts(NULL));
    EXPECT_FALSE(exists(startMenu_));
}

} // namespace
