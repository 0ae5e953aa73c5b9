// The check after each item's copy, and the making of a file in place of
// whatever stands at its name.
#include "common/common.h"
#include "common/seams.h"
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
    // The tree of a disc, and with from the tree as the shell copies it:
    // each file with the last-write time of the one in from.
    void makeTree(const std::string& root, const std::string& from = "") {
        for (const char* folder : {"", "\\SUB", "\\EMPTY"}) CreateDirectoryA((root + folder).c_str(), NULL);
        writeFile(root + "\\A.BIN", "aaaa");
        writeFile(root + "\\.hidden", "h");
        writeFile(root + "\\SUB\\B.BIN", "bbbbbbbb");
        if (!from.empty())
            for (const char* file : {"\\A.BIN", "\\.hidden", "\\SUB\\B.BIN"}) takeWriteTime(root + file, from + file);
    }
    static void takeWriteTime(const std::string& file, const std::string& from) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExA(from.c_str(), GetFileExInfoStandard, &data)) << from;
        setWriteTime(file, data.ftLastWriteTime, 0);
    }
    // The file's last-write time set to time moved by seconds.
    static void setWriteTime(const std::string& file, FILETIME time, int64_t seconds) {
        ULARGE_INTEGER value = {{time.dwLowDateTime, time.dwHighDateTime}};
        value.QuadPart += seconds * 10000000;
        time = {value.LowPart, value.HighPart};
        HANDLE handle = CreateFileA(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, handle) << file;
        EXPECT_TRUE(SetFileTime(handle, NULL, NULL, &time));
        CloseHandle(handle);
    }
    static FILETIME writeTime(const std::string& file) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data);
        return data.ftLastWriteTime;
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
        // An older file of the same size left in place (Wine's shell does
        // so with a file another program holds open, and reports success).
        {"a file of its size an hour older",
         [](const std::string& c) { setWriteTime(c + "\\A.BIN", writeTime(c + "\\A.BIN"), -3600); }, false},
        {"a file of its size three seconds newer",
         [](const std::string& c) { setWriteTime(c + "\\SUB\\B.BIN", writeTime(c + "\\SUB\\B.BIN"), 3); }, false},
        // A FAT drive rounds the time to two seconds.
        {"a time two seconds off, as on a FAT drive",
         [](const std::string& c) { setWriteTime(c + "\\A.BIN", writeTime(c + "\\A.BIN"), 2); }, true},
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
        makeTree(copy, path("disc"));
        c.change(copy);
        EXPECT_EQ(c.whole, copyArrivedWhole(path("disc").c_str(), true, copy.c_str(), measured));
    }
    EXPECT_FALSE(copyArrivedWhole(path("disc").c_str(), true, path("nowhere").c_str(), measured));
}

TEST_F(CopyArrivedWhole, FailsWhenTheSourceChangedOrWentDuringTheCopy) {
    makeTree(path("disc"));
    makeTree(path("copy"), path("disc"));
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
    takeWriteTime(path("COPY.BIN"), path("A.BIN"));
    EXPECT_TRUE(copyArrivedWhole(path("A.BIN").c_str(), false, path("COPY.BIN").c_str(), measured));
    // The old file of an earlier installation, left in place.
    setWriteTime(path("COPY.BIN"), writeTime(path("A.BIN")), -86400);
    EXPECT_FALSE(copyArrivedWhole(path("A.BIN").c_str(), false, path("COPY.BIN").c_str(), measured));
    writeFile(path("CUT.BIN"), "abc");
    EXPECT_FALSE(copyArrivedWhole(path("A.BIN").c_str(), false, path("CUT.BIN").c_str(), measured));
    EXPECT_FALSE(copyArrivedWhole(path("A.BIN").c_str(), false, path("NONE.BIN").c_str(), measured));
}

// A file of an earlier installation that another program held with read
// sharing once the copy had begun: Wine's shell leaves it and reports
// success. With the disc's size and time it shows only in its bytes, which
// are compared when the copy was to replace files; a first installation
// reads nothing.
TEST_F(CopyArrivedWhole, AFileLeftInPlaceWithTheDiscsSizeAndTimeIsToldByItsBytes) {
    makeTree(path("disc"));
    // Beyond one chunk of the comparison, unlike only in its last byte.
    std::string large(2 * 1024 * 1024 + 5, 'L');
    writeFile(path("disc\\SUB\\LARGE.BIN"), large);
    CopyTally measured;
    ASSERT_TRUE(measureCopySource(path("disc").c_str(), true, &measured));
    struct Case {
        const char* file; // below the copy, given other bytes of the same size
        const char* bytes;
    } cases[] = {{"", ""}, {"SUB\\B.BIN", "bbbbbbbX"}, {"SUB\\LARGE.BIN", NULL}, {".hidden", "H"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string copy = path(std::string("copy") + std::to_string(&c - cases));
        makeTree(copy, path("disc"));
        writeFile(copy + "\\SUB\\LARGE.BIN", large);
        takeWriteTime(copy + "\\SUB\\LARGE.BIN", path("disc\\SUB\\LARGE.BIN"));
        bool left = c.file[0] != '\0';
        if (left) {
            std::string other = c.bytes != NULL ? c.bytes : large.substr(0, large.size() - 1) + "X";
            writeFile(copy + "\\" + c.file, other);
            takeWriteTime(copy + "\\" + c.file, path("disc\\") + c.file);
        }
        EXPECT_EQ(!left, copyArrivedWhole(path("disc").c_str(), true, copy.c_str(), measured, true));
        EXPECT_TRUE(copyArrivedWhole(path("disc").c_str(), true, copy.c_str(), measured, false));
    }
    // A file item the same way.
    CopyTally file;
    ASSERT_TRUE(measureCopySource(path("disc\\SUB\\LARGE.BIN").c_str(), false, &file));
    writeFile(path("LARGE.BIN"), large.substr(0, large.size() - 1) + "X");
    takeWriteTime(path("LARGE.BIN"), path("disc\\SUB\\LARGE.BIN"));
    EXPECT_FALSE(copyArrivedWhole(path("disc\\SUB\\LARGE.BIN").c_str(), false, path("LARGE.BIN").c_str(), file, true));
    writeFile(path("LARGE.BIN"), large);
    takeWriteTime(path("LARGE.BIN"), path("disc\\SUB\\LARGE.BIN"));
    EXPECT_TRUE(copyArrivedWhole(path("disc\\SUB\\LARGE.BIN").c_str(), false, path("LARGE.BIN").c_str(), file, true));
}

TEST_F(CopyArrivedWhole, AnEmptyFileGoneFromTheDiscDuringTheCopyIsMissed) {
    // Bytes alone cannot show it: only the count of files differs.
    makeTree(path("disc"));
    writeFile(path("disc\\SUB\\EMPTY.DAT"), "");
    CopyTally measured;
    ASSERT_TRUE(measureCopySource(path("disc").c_str(), true, &measured));
    EXPECT_EQ(4u, measured.files);
    ASSERT_TRUE(DeleteFileA(path("disc\\SUB\\EMPTY.DAT").c_str()));
    makeTree(path("copy"), path("disc"));
    EXPECT_FALSE(copyArrivedWhole(path("disc").c_str(), true, path("copy").c_str(), measured));
}

// A stand-in for FindNextFileA at the copy check's seam: the listing
// breaks off after a number of entries, as when the disc is pulled in
// the middle of it, with the error a drive without its disc gives.
struct BrokenListing {
    static int& entriesLeft() {
        static int left = 0;
        return left;
    }
    static BOOL WINAPI next(HANDLE search, LPWIN32_FIND_DATAA entry) {
        if (entriesLeft() <= 0) {
            SetLastError(ERROR_NOT_READY);
            return FALSE;
        }
        --entriesLeft();
        return FindNextFileA(search, entry);
    }
    explicit BrokenListing(int entries) {
        entriesLeft() = entries;
        g_seams.findNextFile = next;
    }
    ~BrokenListing() { g_seams.findNextFile = NULL; }
};

TEST_F(CopyArrivedWhole, AListingThatBreaksOffIsNeverTakenForAWholeOne) {
    makeTree(path("disc"));
    makeTree(path("copy"), path("disc"));
    CopyTally whole;
    ASSERT_TRUE(measureCopySource(path("disc").c_str(), true, &whole));
    // Broken off at once, after ".": nothing counted; after a few entries,
    // part of the tree. Either way the count is of a listing cut short.
    for (int entries : {0, 1, 3}) {
        SCOPED_TRACE(entries);
        CopyTally measured;
        {
            BrokenListing broken(entries);
            EXPECT_FALSE(measureCopySource(path("disc").c_str(), true, &measured));
        }
        {
            BrokenListing broken(entries);
            EXPECT_FALSE(copyArrivedWhole(path("disc").c_str(), true, path("copy").c_str(), whole));
        }
    }
    // The listing that ends as a listing does is whole.
    EXPECT_TRUE(copyArrivedWhole(path("disc").c_str(), true, path("copy").c_str(), whole));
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

// A fresh name that a writer at work holds (one a run ended before its
// rename left goes first: FreshFile.AWriteRemovesTheFreshFilesEndedRunsLeftBesideItsName).
TEST_F(CreateFileInPlaceOf, PassesOverFreshNamesThatAreTaken) {
    char first[MAX_PATH];
    HANDLE taken = createFreshFileBeside(path("D.INI").c_str(), first, sizeof first, GENERIC_WRITE, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, taken);
    ASSERT_TRUE(writeThrough(createFileInPlaceOf(path("D.INI").c_str(), FILE_ATTRIBUTE_NORMAL), "new"));
    CloseHandle(taken);
    EXPECT_EQ("new", readFile(path("D.INI")));
    EXPECT_EQ("", readFile(first));
}

} // namespace
