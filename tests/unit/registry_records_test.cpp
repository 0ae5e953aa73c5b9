/*
 * Checks the records the setup writes to the registry and the installation root it proposes, using
 * the real HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. The functions under test take their input
 * from g_state, so a test fills that first, calls the function, and then reads the stored type and
 * bytes through readValue or looks at g_state again. One fixture clears the product and uninstall
 * keys before each test. The other changes the machine's own ProgramFilesDir and the Program Files
 * folder, and therefore has to put both back afterwards.
 */
#include "common/common.h"
#include "config/setup_state.h"
#include "install/install.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// These must agree with the CompanyName and GameDir set in SetUp: "Maker" and "Game" form the
// product key, and a test that changes GameDir has to read from another key.
const char kGameKey[] = "Software\\Maker\\Game";
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Game";

// The value as the registry holds it, with no conversion to text, so that tests can see the type,
// the byte order and the terminating NUL. present tells a missing value from one that is stored
// with no bytes.
struct StoredValue {
    bool present = false;
    DWORD type = 0;
    std::vector<unsigned char> bytes;
};

// A missing key, a missing value and a value of more than 1024 bytes all come back with present
// false, since the query succeeds only when the data fits. Tests that compare bytes alone then
// fail against the empty vector.
StoredValue readValue(HKEY root, const char* subkey, const char* name) {
    StoredValue value;
    HKEY key;
    if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    unsigned char data[1024];
    DWORD size = sizeof data;
    if (RegQueryValueExA(key, name, NULL, &value.type, data, &size) == ERROR_SUCCESS) {
        value.present = true;
        value.bytes.assign(data, data + size);
    }
    RegCloseKey(key);
    return value;
}

// A REG_SZ as stored: its bytes including the terminating NUL.
std::vector<unsigned char> stringBytes(const char* text) {
    return std::vector<unsigned char>(text, text + strlen(text) + 1);
}

// Opens without creating, so that asking does not make the key. The refusal tests use it to show
// that not even an empty key was left.
bool keyExists(HKEY root, const char* subkey) {
    HKEY key;
    if (RegOpenKeyExA(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class RegistryRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        // The tests write to the real registry, so keys left by an earlier test or run would upset
        // the checks that a key or value is absent.
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Maker");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
        strcpy(g_state.config.CompanyName, "Maker");
        strcpy(g_state.config.GameDir, "Game");
        strcpy(g_state.config.GameTitle, "夏色ソナタ");
        strcpy(g_state.config.UninstExe, "Uninst.exe");
        strcpy(g_state.installRoot, "D:\\Games");
        // Comes back as InstMode, four bytes with the lowest first: 1 is stored as 01 00 00 00.
        g_state.selectedType = 1;
    }
};

// DataPath ends in exactly one backslash whether or not the application-data folder has one, and
// falls back to the installation folder when that folder is empty. InstPath has no backslash at
// its end.
TEST_F(RegistryRecords, ProductKeyHoldsModePathAndDataPath) {
    struct Case {
        const char* localAppData;
        const char* expectedDataPath;
    } cases[] = {
        {"C:\\Users\\u\\AppData\\Local", "C:\\Users\\u\\AppData\\Local\\"},
        {"C:\\Users\\u\\AppData\\Local\\", "C:\\Users\\u\\AppData\\Local\\"},
        {"", "D:\\Games\\Maker\\Game\\"},
    };
    // The key is not cleared between cases, so each call also has to replace the values of the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localAppData);
        strcpy(g_state.localAppDataPath, c.localAppData);
        ASSERT_TRUE(writeProductKey());

        StoredValue mode = readValue(HKEY_CURRENT_USER, kGameKey, "InstMode");
        EXPECT_EQ((DWORD)REG_BINARY, mode.type);
        EXPECT_EQ((std::vector<unsigned char>{0x01, 0x00, 0x00, 0x00}), mode.bytes);

        StoredValue path = readValue(HKEY_CURRENT_USER, kGameKey, "InstPath");
        EXPECT_EQ((DWORD)REG_SZ, path.type);
        EXPECT_EQ(stringBytes("D:\\Games\\Maker\\Game"), path.bytes);

        StoredValue data = readValue(HKEY_CURRENT_USER, kGameKey, "DataPath");
        EXPECT_EQ((DWORD)REG_SZ, data.type);
        EXPECT_EQ(stringBytes(c.expectedDataPath), data.bytes);

        // Without an id in g_state the value is left out altogether, not stored as sixteen zero
        // bytes.
        EXPECT_FALSE(readValue(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall").present);
    }
}

TEST_F(RegistryRecords, ProductKeyStoresDoubleByteNamesInTheSystemCodePage) {
    // 表 ends in 0x5C: the stored path must keep it as one character.
    strcpy(g_state.config.GameDir, "表示");
    g_state.selectedType = 2;
    ASSERT_TRUE(writeProductKey());
    // The name is part of both the key and the stored path, so a split at the trail byte would
    // show in either.
    EXPECT_EQ(stringBytes("D:\\Games\\Maker\\表示"),
              readValue(HKEY_CURRENT_USER, "Software\\Maker\\表示", "InstPath").bytes);
    EXPECT_EQ((std::vector<unsigned char>{0x02, 0x00, 0x00, 0x00}),
              readValue(HKEY_CURRENT_USER, "Software\\Maker\\表示", "InstMode").bytes);
}

TEST_F(RegistryRecords, GameExplorerIdIsWrittenOnlyWhenThereIsOne) {
    const GUID id = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    // The first three fields are stored lowest byte first, so 0x12345678 becomes 78 56 34 12,
    // while the last eight bytes keep their order.
    const std::vector<unsigned char> layout = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                               0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    g_state.gameInstanceId = id;
    ASSERT_TRUE(writeProductKey());
    StoredValue stored = readValue(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall");
    EXPECT_EQ((DWORD)REG_BINARY, stored.type);
    EXPECT_EQ(layout, stored.bytes);

    // A later installation without Game Explorer leaves the earlier id alone.
    memset(&g_state.gameInstanceId, 0, sizeof g_state.gameInstanceId);
    // The changed type proves that the second call did write: InstMode turns to zeros while the id
    // beside it stays.
    g_state.selectedType = 0;
    ASSERT_TRUE(writeProductKey());
    EXPECT_EQ(layout, readValue(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall").bytes);
    EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 0}), readValue(HKEY_CURRENT_USER, kGameKey, "InstMode").bytes);
}

// The quotes are there with and without a space in the path; "C:\Program Files" would otherwise be
// cut at the space when the command is run.
TEST_F(RegistryRecords, UninstallEntryQuotesTheUninstallerPath) {
    struct Case {
        const char* installRoot;
        const char* expected;
    } cases[] = {
        {"D:\\Games", "\"D:\\Games\\Maker\\Game\\Uninst.exe\""},
        {"C:\\Program Files", "\"C:\\Program Files\\Maker\\Game\\Uninst.exe\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installRoot);
        strcpy(g_state.installRoot, c.installRoot);
        ASSERT_TRUE(writeUninstallKey());
        StoredValue name = readValue(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName");
        EXPECT_EQ((DWORD)REG_SZ, name.type);
        EXPECT_EQ(stringBytes("夏色ソナタ"), name.bytes);
        StoredValue command = readValue(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString");
        EXPECT_EQ((DWORD)REG_SZ, command.type);
        EXPECT_EQ(stringBytes(c.expected), command.bytes);
    }
}

TEST_F(RegistryRecords, PathsThatWouldNotFitAreRefusedBeforeAnythingIsWritten) {
    // An installDir of 258 bytes is the longest joinPath makes (two NULs);
    // DataPath then needs one byte more.
    std::string root = "D:\\" + std::string(258 - 3 - strlen("\\Maker\\Game"), 'r');
    strcpy(g_state.installRoot, root.c_str());
    EXPECT_FALSE(writeProductKey());
    // The key's absence shows that the paths are worked out before the key is created; the other
    // order would leave half a record behind.
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kGameKey));
    // The uninstaller's path is longer still.
    EXPECT_FALSE(writeUninstallKey());
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kUninstallKey));

    // With the application-data folder the same installDir is fine.
    strcpy(g_state.localAppDataPath, "C:\\Local");
    EXPECT_TRUE(writeProductKey());
    EXPECT_EQ(stringBytes((root + "\\Maker\\Game").c_str()), readValue(HKEY_CURRENT_USER, kGameKey, "InstPath").bytes);

    // One byte more and there is no installDir at all.
    strcpy(g_state.installRoot, (root + "r").c_str());
    // The successful call above created the key, which would make the last check fail.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Maker");
    EXPECT_FALSE(writeProductKey());
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kGameKey));
}

// Puts the machine's ProgramFilesDir back after each case.
// The id a registration got is kept in the game's key at once, and read
// back with or without InstPath: a run whose wizard opens over records
// (a game whose program is gone) writes them anew, so the registration
// they name is as much a leftover as one of a run ended halfway.
TEST_F(RegistryRecords, AnIdKeptBeforeTheRecordsIsReadBackWithOrWithoutInstPath) {
    const GUID kId = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    GUID found = {};
    EXPECT_FALSE(readKeptGameInstanceId(&found)) << "no key at all";

    // recordGameInstanceId creates the key with the id in it and no InstPath, the state a run
    // leaves when it ends before writeProductKey.
    g_state.gameInstanceId = kId;
    ASSERT_TRUE(recordGameInstanceId());
    StoredValue kept = readValue(HKEY_CURRENT_USER, kGameKey, "GUIDGameExplorerInstall");
    EXPECT_EQ((DWORD)REG_BINARY, kept.type);
    EXPECT_EQ(std::vector<unsigned char>((const unsigned char*)&kId, (const unsigned char*)&kId + 16), kept.bytes);
    EXPECT_FALSE(readValue(HKEY_CURRENT_USER, kGameKey, "InstPath").present);
    ASSERT_TRUE(readKeptGameInstanceId(&found));
    EXPECT_EQ(0, memcmp(&kId, &found, sizeof kId));

    ASSERT_TRUE(writeProductKey());
    // Cleared so that the comparison cannot pass on the id from the first read.
    memset(&found, 0, sizeof found);
    ASSERT_TRUE(readKeptGameInstanceId(&found)) << "not read beside an installation's records";
    EXPECT_EQ(0, memcmp(&kId, &found, sizeof kId));

    // A value of another size or type is no id.
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kGameKey, 0, KEY_SET_VALUE, &key));
    RegDeleteValueA(key, "InstPath");
    // The type is right and one of the sixteen bytes is missing, so the refusal rests on the size
    // alone. found still holds the earlier id, which is why only the return value counts here.
    RegSetValueExA(key, "GUIDGameExplorerInstall", 0, REG_BINARY, (const BYTE*)&kId, 15);
    RegCloseKey(key);
    EXPECT_FALSE(readKeptGameInstanceId(&found));
}

// Runs findDefaultInstallRoot against the machine's real ProgramFilesDir. SetUp keeps the value
// before a test changes it, and TearDown restores it, also after a failed assertion in the test.
class DefaultInstallRoot : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        saved = readValue(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir");
        ASSERT_TRUE(saved.present);
        char windows[MAX_PATH];
        GetWindowsDirectoryA(windows, sizeof windows);
        // The drive letter and colon of the Windows folder: "C:\Windows" gives "C:\".
        driveRoot = std::string(windows, 2) + "\\";
    }
    void TearDown() override {
        setProgramFilesDir(saved.type, saved.bytes.data(), (DWORD)saved.bytes.size());
        // Only one test parks the folder. After the others nothing has the parked name, and the
        // move fails without effect.
        MoveFileA(parkedFolder().c_str(), (driveRoot + "Program Files").c_str());
    }
    // Takes type and size as given, so that tests can store values that are too long or lack their
    // NUL, and TearDown can write back exactly the bytes it saved.
    void setProgramFilesDir(DWORD type, const void* data, DWORD size) {
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersion, 0, KEY_SET_VALUE, &key));
        RegSetValueExA(key, "ProgramFilesDir", 0, type, (const BYTE*)data, size);
        RegCloseKey(key);
    }
    void setProgramFilesDir(const std::string& text) {
        setProgramFilesDir(REG_SZ, text.c_str(), (DWORD)text.size() + 1);
    }
    void removeProgramFilesDir() {
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersion, 0, KEY_SET_VALUE, &key));
        RegDeleteValueA(key, "ProgramFilesDir");
        RegCloseKey(key);
    }
    std::string parkedFolder() const { return driveRoot + "Program Files.parked"; }

    static constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    StoredValue saved;
    std::string driveRoot;
};

TEST_F(DefaultInstallRoot, TakesProgramFilesDirWhenItNamesAFolder) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The folder has to exist before the call, since a value that names none is not taken. 表 has
    // the trail byte 0x5C, which must not be read as a separator.
    std::string folder = std::string(temp) + "表ゲーム";
    CreateDirectoryA(folder.c_str(), NULL);
    setProgramFilesDir(folder);
    findDefaultInstallRoot();
    EXPECT_STREQ(folder.c_str(), g_state.defaultInstallRoot);
}

TEST_F(DefaultInstallRoot, FallsBackToProgramFilesThenToTheDriveRoot) {
    removeProgramFilesDir();
    findDefaultInstallRoot();
    EXPECT_EQ(driveRoot + "Program Files", g_state.defaultInstallRoot);

    // Wine's own services may be busy in the folder for a moment after start.
    bool parked = false;
    // Up to 100 tries 50 ms apart, about five seconds. If the folder stayed in place, the drive
    // root would not be the expected answer.
    for (int i = 0; i < 100 && !parked; ++i) {
        parked = MoveFileA((driveRoot + "Program Files").c_str(), parkedFolder().c_str());
        if (!parked) Sleep(50);
    }
    ASSERT_TRUE(parked) << GetLastError();
    findDefaultInstallRoot();
    EXPECT_EQ(driveRoot, g_state.defaultInstallRoot);
}

TEST_F(DefaultInstallRoot, ValuesThatAreNoFolderGiveTheDriveRoot) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string file = std::string(temp) + "not-a-folder.txt";
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    CloseHandle(handle);

    // A value that is there but names no folder leads straight to the drive root, even though
    // Program Files exists; only a missing value leads to Program Files. The empty text is stored
    // as a single NUL and so counts as there.
    const std::string values[] = {driveRoot + "NoSuchFolder", file, ""};
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        setProgramFilesDir(value);
        findDefaultInstallRoot();
        EXPECT_EQ(driveRoot, g_state.defaultInstallRoot);
    }
}

TEST_F(DefaultInstallRoot, AValueTooLongForItsBufferCountsAsMissing) {
    // 260 bytes and no NUL: it does not fit, so Program Files is proposed;
    // nothing of it may end up in the record.
    std::string tooLong(MAX_PATH, 'z');
    setProgramFilesDir(REG_BINARY, tooLong.data(), (DWORD)tooLong.size());
    // Filled with a letter that is in neither expected path, so that leftovers or a missing NUL
    // would show in the comparison.
    memset(g_state.defaultInstallRoot, 'q', sizeof g_state.defaultInstallRoot);
    findDefaultInstallRoot();
    EXPECT_EQ(driveRoot + "Program Files", g_state.defaultInstallRoot);

    // A string stored without its NUL still names the folder exactly.
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "unterminated";
    CreateDirectoryA(folder.c_str(), NULL);
    // The size leaves out the NUL, unlike the text overload, which adds one for it.
    setProgramFilesDir(REG_SZ, folder.data(), (DWORD)folder.size());
    findDefaultInstallRoot();
    EXPECT_EQ(folder, g_state.defaultInstallRoot);
}

} // namespace
