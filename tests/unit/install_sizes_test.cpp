#include "message_box_catcher.h"
#include "common/common.h"
#include "config/config.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const uint64_t kBigFileSize = (5ULL << 30) + 123; // beyond 32 bits

class InstallSizes : public ::testing::Test {
  public:
    void SetUp() override {
        resetSetupState();
        strcpy(g_state.setupCaption, "sizes test");
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        snprintf(g_state.sourceRoot, sizeof g_state.sourceRoot, "%sdisc-%lu-%s\\", temp, GetCurrentProcessId(),
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        disc = g_state.sourceRoot;
        CreateDirectoryA(disc.c_str(), NULL);
    }

    void makeFolder(const std::string& relative) { ASSERT_TRUE(CreateDirectoryA((disc + relative).c_str(), NULL)); }
    // Files get their size by moving the end, so big ones stay sparse.
    void makeFile(const std::string& relative, uint64_t size, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        HANDLE file = CreateFileA((disc + relative).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, attributes, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, file) << relative;
        LARGE_INTEGER end;
        end.QuadPart = (LONGLONG)size;
        ASSERT_TRUE(SetFilePointerEx(file, end, NULL, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file));
        CloseHandle(file);
    }
    void setType(int index, std::vector<const char*> items, uint64_t size = 0, bool multiDisc = false) {
        InstallType& type = g_state.config.installTypes[index];
        for (size_t i = 0; i < items.size(); ++i) strcpy(type.items[i].path, items[i]);
        type.size = size;
        type.multiDisc = multiDisc;
        if (g_state.config.InstallSelects < index + 1) g_state.config.InstallSelects = index + 1;
    }
    uint64_t sizeOf(int index) const { return g_state.config.installTypes[index].size; }

    std::string disc;
};

// GAME holds 100 + 2000 + 30000 + 5 + 11 counted bytes; the dot-names and
// the empty folder add nothing.
void makeGameFolder(InstallSizes& test) {
    test.makeFolder("GAME");
    test.makeFile("GAME\\a.bin", 100);
    test.makeFolder("GAME\\sub");
    test.makeFile("GAME\\sub\\b.bin", 2000);
    test.makeFolder("GAME\\sub\\deep");
    test.makeFile("GAME\\sub\\deep\\c.bin", 30000);
    test.makeFolder("GAME\\表"); // 95 5C: the trail byte is no separator
    test.makeFile("GAME\\表\\d.bin", 5);
    test.makeFile("GAME\\hidden.dat", 11, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    test.makeFolder("GAME\\.svn");
    test.makeFile("GAME\\.svn\\entries", 5000);
    test.makeFile("GAME\\.cache", 777);
    test.makeFolder("GAME\\empty");
}
const uint64_t kGameBytes = 100 + 2000 + 30000 + 5 + 11;

TEST_F(InstallSizes, MeasuresSingleDiscTypesThatHaveNoSize) {
    makeGameFolder(*this);
    makeFile("MOVIE.BIN", 4321);
    makeFolder("EMPTY");
    setType(0, {"GAME", "MOVIE.BIN", "EMPTY"});
    setType(1, {"GAME"}, 999);                 // configured: checked, kept
    setType(2, {"NOT-ON-THIS-DISC"}, 0, true); // multi-disc: left alone
    ASSERT_TRUE(measureInstallSizes(g_state.config, g_state.sourceRoot));
    EXPECT_EQ(kGameBytes + 4321, sizeOf(0));
    EXPECT_EQ(999u, sizeOf(1));
    EXPECT_EQ(0u, sizeOf(2));
}

TEST_F(InstallSizes, RecordsTheLongestPathEachTypeLandsAtBelowInstallDir) {
    // The longest path in GAME lies below a folder with a leading dot,
    // which the shell copies though the size leaves it out.
    makeGameFolder(*this);
    const std::string dotted = ".svn\\a-long-name-below-a-dot-folder.txt";
    makeFile("GAME\\" + dotted, 3);
    makeFile("MOVIE.BIN", 4321);
    makeFolder("DISC");
    makeFolder("DISC\\DATA");
    const std::string file = "DISC\\DATA\\A-FILE-ITEM-OF-A-LONG-NAME.BIN";
    makeFile(file, 1);
    // Each row: the type's items as listed, its given size, and the path
    // the copy makes for its deepest entry.
    struct Case {
        std::vector<const char*> items;
        uint64_t size;
        std::string deepest;
    } cases[] = {
        // A first folder item fills installDir itself.
        {{"GAME", "MOVIE.BIN"}, 0, dotted},
        // A later one lands in a folder of its last name; a size given
        // does not keep the type from being walked for its paths.
        {{"MOVIE.BIN", "DISC\\DATA"}, 999, "DATA\\A-FILE-ITEM-OF-A-LONG-NAME.BIN"},
        {{"MOVIE.BIN", "GAME"}, 0, "GAME\\" + dotted},
        // A file item lands at its own path.
        {{"GAME", file.c_str()}, 0, file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deepest);
        g_state.config.installTypes[0] = {};
        setType(0, c.items, c.size);
        ASSERT_TRUE(measureInstallSizes(g_state.config, g_state.sourceRoot));
        EXPECT_EQ(c.deepest.size(), g_state.config.installTypes[0].longestLanding);
    }
    g_state.config.installTypes[0] = {};
    // A type of several discs is not walked: no figure.
    setType(0, {"GAME"}, 0, true);
    ASSERT_TRUE(measureInstallSizes(g_state.config, g_state.sourceRoot));
    EXPECT_EQ(0u, g_state.config.installTypes[0].longestLanding);
}

TEST_F(InstallSizes, OnlyTheConfiguredNumberOfTypesAndItemsCount) {
    std::vector<std::string> names;
    uint64_t expected = 0;
    for (int i = 0; i < kMaxInstallItems; ++i) {
        names.push_back("f" + std::to_string(i));
        makeFile(names.back(), (uint64_t)i + 1);
        expected += (uint64_t)i + 1;
    }
    // All forty entries are filled: nothing after the last may be read.
    std::vector<const char*> items;
    for (const std::string& name : names) items.push_back(name.c_str());
    setType(0, items);
    setType(1, {});          // no first item: skipped
    setType(2, {"MISSING"}); // beyond InstallSelects: never looked at
    g_state.config.InstallSelects = 2;
    ASSERT_TRUE(measureInstallSizes(g_state.config, g_state.sourceRoot));
    EXPECT_EQ(expected, sizeOf(0));
    EXPECT_EQ(0u, sizeOf(1));
}

TEST_F(InstallSizes, AMissingItemStopsWithItsTypeAndPath) {
    makeGameFolder(*this);
    setType(0, {"GAME"});
    setType(1, {"GAME", "GAME\\nope.bin", "ALSO-MISSING"}, 5);
    setType(2, {"GAME"});
    MessageBoxCatcher catcher;
    EXPECT_FALSE(measureInstallSizes(g_state.config, g_state.sourceRoot));
    std::vector<CaughtBox> boxes = catcher.boxes(1);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("SETUP.INI : InstallFiles1 : \"GAME\\nope.bin\" ファイルが見つかりません", boxes[0].text);
    EXPECT_EQ(g_state.setupCaption, boxes[0].caption);
    // What was added before the missing item stays; later types are untouched.
    EXPECT_EQ(kGameBytes, sizeOf(0));
    EXPECT_EQ(5u, sizeOf(1));
    EXPECT_EQ(0u, sizeOf(2));
}

TEST_F(InstallSizes, FilesBeyondFourGibibytesCountExactly) {
    makeFolder("BIG");
    makeFile("BIG\\huge.bin", kBigFileSize);
    makeFile("BIG\\small.bin", 7);
    makeFile("huge2.bin", kBigFileSize);
    // Only worth running where the file takes no real space.
    HANDLE file =
        CreateFileA((disc + "BIG\\huge.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    FILE_STANDARD_INFO info = {};
    GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info);
    CloseHandle(file);
    if (info.AllocationSize.QuadPart > (1 << 20)) {
        DeleteFileA((disc + "BIG\\huge.bin").c_str());
        DeleteFileA((disc + "huge2.bin").c_str());
        GTEST_SKIP() << "the file system does not keep the test file sparse";
    }
    setType(0, {"BIG", "huge2.bin"});
    ASSERT_TRUE(measureInstallSizes(g_state.config, g_state.sourceRoot));
    EXPECT_EQ(2 * kBigFileSize + 7, sizeOf(0));
    DeleteFileA((disc + "BIG\\huge.bin").c_str());
    DeleteFileA((disc + "huge2.bin").c_str());
}

TEST_F(InstallSizes, AFileThatCannotBeOpenedCountsByItsDirectoryEntry) {
    makeFile("LOCKED.BIN", 6543);
    HANDLE exclusive = CreateFileA((disc + "LOCKED.BIN").c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, exclusive);
    ASSERT_EQ(INVALID_HANDLE_VALUE, CreateFileA((disc + "LOCKED.BIN").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
    setType(0, {"LOCKED.BIN"});
    EXPECT_TRUE(measureInstallSizes(g_state.config, g_state.sourceRoot));
    CloseHandle(exclusive);
    EXPECT_EQ(6543u, sizeOf(0));
}

TEST_F(InstallSizes, DirectorySizeOfAnUnreadableFolderIsZero) {
    makeGameFolder(*this);
    uint64_t total = 12345;
    directorySize((disc + "NO-SUCH-FOLDER").c_str(), &total);
    EXPECT_EQ(0u, total);
    directorySize((disc + "GAME\\empty").c_str(), &total);
    EXPECT_EQ(0u, total);
    directorySize((disc + "GAME").c_str(), &total);
    EXPECT_EQ(kGameBytes, total);
}

} // namespace
