// The check after each item's copy, and the making of a file in place of
// whatever stands at its name.
#include "common/common.h"
#include "config/setup_state.h"
#include "install/install.h"
#include "file_text.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

namespace {

class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        base_ = std::string(temp) + "check-" + std::to_string(GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CreateDirectoryA(base_.c_str(), NULL);
    }
    std::string path(const std::string& relative) const { return base_ + "\\" + relative; }
    void makeTree(const std::string& root) {
        for (const char* folder : {"", "\\SUB", "\\EMPTY"}) CreateDirectoryA((root + folder).c_str(), NULL);
        writeFile(root + "\\A.BIN", "aaaa");
        writeFile(root + "\\.hidden", "h");
        writeFile(root + "\\SUB\\B.BIN", "bbbbbbbb");
    }
    std::string base_;
};

using CopyArrivedWhole = Scratch;

TEST_F(CopyArrivedWhole, CountsEveryFileOfAFolderAndFindsEachAtItsPlace) {
    makeTree(path("disc"));
    CopyTally measured;
    ASSERT_TRUE(measureCopySource(path("disc").c_str(), true, &measured));
    EXPECT_EQ(3u, measured.files);
    EXPECT_EQ(13u, measured.bytes);

    // Each row: what is done to a whole copy, and whether it still counts
    // as whole.
    struct Case {
        const char* name;
        void (*change)(const std::string& copy);
        bool whole;
    } cases[] = {
        {"untouched", [](const std::string&) {}, true},
        {"a file of the player's beside", [](const std::string& c) { writeFile(c + "\\MINE.SAV", "m"); }, true},
        {"a file cut", [](const std::string& c) { writeFile(c + "\\SUB\\B.BIN", "bbb"); }, false},
        {"a file longer", [](const std::string& c) { writeFile(c + "\\A.BIN", "aaaaa"); }, false},
        {"a file missing", [](const std::string& c) { DeleteFileA((c + "\\.hidden").c_str()); }, false},
        {"an empty folder missing", [](const std::string& c) { RemoveDirectoryA((c + "\\EMPTY").c_str()); }, false},
        {"a folder where a file belongs",
         [](const std::string& c) {
             DeleteFileA((c + "\\A.BIN").c_str());
             CreateDirectoryA((c + "\\A.BIN").c_str(), NULL);
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string copy = path("copy" + std::to_string(n++));
        makeTree(copy);
        c.change(copy);
        EXPECT_EQ(c.whole, copyArrivedWhole(path("disc").c_str(), true, copy.c_str(), measured));
    }
    EXPECT_FALSE(copyArrivedWhole(path("disc").c_str(), true, path("nowhere").c_str(), measured));
}

TEST_F(CopyArrivedWhole, FailsWhenTheSourceChangedOrWentDuringTheCopy) {
    makeTree(path("disc"));
    makeTree(path("copy"));
    CopyTally measured;
    ASSERT_TRUE(measureCopySource(path("disc").c_str(), true, &measured));
    // A file gone from the disc after it was counted: the copy of what is
    // left looks whole, but the item is not.
    ASSERT_TRUE(DeleteFileA(path("disc\\SUB\\B.BIN").c_str()));
    EXPECT_FALSE(copyArrivedWhole(path("disc").c_str(), true, path("copy").c_str(), measured));
    ASSERT_TRUE(RemoveDirectoryA(path("disc\\SUB").c_str()));
    ASSERT_TRUE(DeleteFileA(path("disc\\A.BIN").c_str()));
    ASSERT_TRUE(DeleteFileA(path("disc\\.hidden").c_str()));
    ASSERT_TRUE(RemoveDirectoryA(path("disc\\EMPTY").c_str()));
    ASSERT_TRUE(RemoveDirectoryA(path("disc").c_str()));
    EXPECT_FALSE(copyArrivedWhole(path("disc").c_str(), true, path("copy").c_str(), measured));
    CopyTally none;
    EXPECT_FALSE(measureCopySource(path("disc").c_str(), true, &none));
}

TEST_F(CopyArrivedWhole, AFileItemMustArriveWithItsSize) {
    writeFile(path("A.BIN"), "abcdef");
    CopyTally measured;
    ASSERT_TRUE(measureCopySource(path("A.BIN").c_str(), false, &measured));
    EXPECT_EQ(1u, measured.files);
    EXPECT_EQ(6u, measured.bytes);
    writeFile(path("COPY.BIN"), "abcdef");
    EXPECT_TRUE(copyArrivedWhole(path("A.BIN").c_str(), false, path("COPY.BIN").c_str(), measured));
    writeFile(path("CUT.BIN"), "abc");
    EXPECT_FALSE(copyArrivedWhole(path("A.BIN").c_str(), false, path("CUT.BIN").c_str(), measured));
    EXPECT_FALSE(copyArrivedWhole(path("A.BIN").c_str(), false, path("NONE.BIN").c_str(), measured));
}

using CreateFileInPlaceOf = Scratch;

bool writeThrough(HANDLE file, const std::string& text) {
    DWORD written = 0;
    bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, text.data(), (DWORD)text.size(), &written, NULL) &&
              written == text.size();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return ok;
}

TEST_F(CreateFileInPlaceOf, ReplacesAFileOrAHardLinkAndLeavesNothingElse) {
    // A longer file there is replaced, not overwritten from its start.
    writeFile(path("A.INI"), "an older and longer text");
    ASSERT_TRUE(writeThrough(createFileInPlaceOf(path("A.INI").c_str(), FILE_ATTRIBUTE_NORMAL), "new"));
    EXPECT_EQ("new", readFile(path("A.INI")));

    writeFile(path("VICTIM.TXT"), "victim");
    ASSERT_TRUE(CreateHardLinkA(path("B.INI").c_str(), path("VICTIM.TXT").c_str(), NULL));
    ASSERT_TRUE(writeThrough(createFileInPlaceOf(path("B.INI").c_str(), FILE_ATTRIBUTE_NORMAL), "new"));
    EXPECT_EQ("new", readFile(path("B.INI")));
    EXPECT_EQ("victim", readFile(path("VICTIM.TXT")));

    // A folder at the name cannot be replaced; no fresh file stays.
    ASSERT_TRUE(CreateDirectoryA(path("C.INI").c_str(), NULL));
    EXPECT_EQ(INVALID_HANDLE_VALUE, createFileInPlaceOf(path("C.INI").c_str(), FILE_ATTRIBUTE_NORMAL));
    WIN32_FIND_DATAA entry;
    int count = 0;
    HANDLE search = FindFirstFileA(path("*").c_str(), &entry);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    do ++count;
    while (FindNextFileA(search, &entry));
    FindClose(search);
    EXPECT_EQ(2 + 4, count) << "., .., A.INI, B.INI, VICTIM.TXT and C.INI only";
}

// Windows refuses to rename over a read-only file, where the attribute is
// then taken and the rename tried again; Wine renames over it, so the
// taking is shown on its own: from a plain file, never from one that a hard
// link shares. (Wine follows a unix symbolic link even when asked not to,
// which Windows does not; that is why the attribute is taken only after a
// refused rename.)
TEST_F(CreateFileInPlaceOf, TakesTheReadOnlyAttributeOnlyFromAPlainFileOfOneName) {
    writeFile(path("OLD.INI"), "from an earlier run");
    ASSERT_TRUE(SetFileAttributesA(path("OLD.INI").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(clearReadOnlyOfPlainFile(path("OLD.INI").c_str()));
    EXPECT_FALSE(GetFileAttributesA(path("OLD.INI").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ("from an earlier run", readFile(path("OLD.INI")));

    writeFile(path("VICTIM.TXT"), "victim");
    ASSERT_TRUE(SetFileAttributesA(path("VICTIM.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CreateHardLinkA(path("LINKED.INI").c_str(), path("VICTIM.TXT").c_str(), NULL));
    EXPECT_FALSE(clearReadOnlyOfPlainFile(path("LINKED.INI").c_str()));
    ASSERT_TRUE(writeThrough(createFileInPlaceOf(path("LINKED.INI").c_str(), FILE_ATTRIBUTE_NORMAL), "new"));
    EXPECT_EQ("new", readFile(path("LINKED.INI")));
    EXPECT_TRUE(GetFileAttributesA(path("VICTIM.TXT").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ("victim", readFile(path("VICTIM.TXT")));
    SetFileAttributesA(path("VICTIM.TXT").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(CreateFileInPlaceOf, PassesOverFreshNamesThatAreTaken) {
    char first[MAX_PATH];
    HANDLE taken = createFreshFileBeside(path("D.INI").c_str(), first, sizeof first, GENERIC_WRITE, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, taken);
    CloseHandle(taken);
    ASSERT_TRUE(writeThrough(createFileInPlaceOf(path("D.INI").c_str(), FILE_ATTRIBUTE_NORMAL), "new"));
    EXPECT_EQ("new", readFile(path("D.INI")));
    EXPECT_EQ("", readFile(first));
}

}  // namespace
