/*
 * Tests the shared helpers for paths, folders, raw comparisons, fixed-size text and random numbers
 * against worked values. The path and text tests hand over char arrays and check both the answer
 * and the text left behind, since a refusal has to keep the old text whole. makeDirectoryTree runs
 * on real folders under the temp folder and returns 0 or an error code. The generator keeps its
 * state between calls, so its test seeds first.
 */
#include "common/common.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace {

struct JoinCase {
    const char* path;
    const char* component;
    const char* expected;
};

class JoinPathTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathTest, JoinsWithOneBackslashAndDoubleNul) {
    const JoinCase& c = GetParam();
    char buffer[MAX_PATH];
    // With 'x' everywhere, the second NUL checked below can only come from joinPath, not from a
    // buffer that was zero already.
    memset(buffer, 'x', sizeof buffer);
    strcpy(buffer, c.path);
    ASSERT_TRUE(joinPath(buffer, c.component));
    EXPECT_STREQ(c.expected, buffer);
    EXPECT_EQ('\0', buffer[strlen(buffer) + 1]);
}

// A backslash is added only when the path does not end in one, and the component is taken as it
// is: "C:\Games\" with "\x" keeps both backslashes.
INSTANTIATE_TEST_SUITE_P(Cases, JoinPathTest,
                         ::testing::Values(JoinCase{"C:\\", "Game", "C:\\Game"},
                                           JoinCase{"C:\\Games", "Game", "C:\\Games\\Game"},
                                           JoinCase{"", "Game", "\\Game"},
                                           JoinCase{"C:\\Games\\", "\\x", "C:\\Games\\\\x"},
                                           JoinCase{"C:\\Games", "", "C:\\Games\\"},
                                           // ソ is 83 5C and 表 is 95 5C: their trail byte is not a separator.
                                           JoinCase{"C:\\ソ", "a", "C:\\ソ\\a"}, JoinCase{"C:\\表", "", "C:\\表\\"},
                                           JoinCase{"C:\\ソ\\", "a", "C:\\ソ\\a"}));

TEST(JoinPathBounds, RefusesAResultThatWouldNotFitAndLeavesThePathAlone) {
    char buffer[MAX_PATH + 8];
    memset(buffer, 0x7E, sizeof buffer);
    std::string path(250, 'a');
    strcpy(buffer, path.c_str());
    // 250 + backslash + 7 + two NULs = 260: fits exactly.
    char exact[MAX_PATH];
    strcpy(exact, path.c_str());
    EXPECT_TRUE(joinPath(exact, "1234567"));
    EXPECT_EQ(258u, strlen(exact));

    char tooLong[MAX_PATH];
    strcpy(tooLong, path.c_str());
    // 250 + backslash + 8 + two NULs = 261, one more than MAX_PATH.
    EXPECT_FALSE(joinPath(tooLong, "12345678"));
    EXPECT_EQ(path, tooLong);
}

TEST(MakeDirectoryTree, ReportsExistingAndCreatesMissingLevels) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    char base[MAX_PATH];
    snprintf(base, sizeof base, "%stree-%lu", temp, GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(base, NULL));

    EXPECT_EQ(ERROR_BAD_PATHNAME, makeDirectoryTree(""));
    // An existing folder and an existing file give different codes, so a caller can tell a usable
    // folder from a name that is taken.
    EXPECT_EQ(ERROR_ALREADY_EXISTS, makeDirectoryTree(base));

    std::string file = std::string(base) + "\\file.txt";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    EXPECT_EQ(ERROR_FILE_EXISTS, makeDirectoryTree(file.c_str()));

    std::string deep = std::string(base) + "\\B\\表\\C";
    EXPECT_EQ(0, makeDirectoryTree(deep.c_str()));
    DWORD attributes = GetFileAttributesA(deep.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A trail byte 0x5C inside a name (表 is 95 5C) is no separator: no
    // folder 表 appears beside 表x.
    std::string inner = std::string(base) + "\\F\\表x\\G";
    EXPECT_EQ(0, makeDirectoryTree(inner.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(inner.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((std::string(base) + "\\F\\表").c_str()));
    // A trailing backslash names the same folder.
    std::string trailing = std::string(base) + "\\D\\E\\";
    EXPECT_EQ(0, makeDirectoryTree(trailing.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((std::string(base) + "\\D\\E").c_str()));
}

TEST(RawComparisons, BytesEqualIsExactAndGuidNullIsAllZero) {
    // A length of 0 compares nothing, so even different texts are equal.
    EXPECT_TRUE(bytesEqual("a", "b", 0));
    EXPECT_TRUE(bytesEqual("http://x", "http://", 7));
    EXPECT_FALSE(bytesEqual("HTTP://x", "http://", 7));
    GUID guid = {};
    EXPECT_TRUE(guidIsNull(guid));
    // Only the last of the sixteen bytes is set: a check that stopped short would still call it
    // null.
    guid.Data4[7] = 1;
    EXPECT_FALSE(guidIsNull(guid));
}

TEST(BoundedText, RefusesWhatWouldNotFit) {
    char small[8] = "abc";
    // 3 + 5 letters and the NUL need nine bytes of eight; 3 + 4 fit exactly.
    EXPECT_FALSE(appendText(small, "defgh"));
    EXPECT_STREQ("abc", small);
    EXPECT_TRUE(appendText(small, "defg"));
    EXPECT_STREQ("abcdefg", small);
    EXPECT_FALSE(copyText(small, "12345678"));
    // "abcd-123" needs nine bytes with its NUL, so the earlier text stays.
    EXPECT_FALSE(formatText(small, "%s-%i", "abcd", 123));
    EXPECT_STREQ("abcdefg", small);
    EXPECT_TRUE(formatText(small, "%s-%i", "ab", 12));
    EXPECT_STREQ("ab-12", small);
}

TEST(PseudoRandom, FollowsTheLinearCongruentialRule) {
    seedRandom(0);
    // state 2531011 -> bits 16..30 = 38; next: 2531011*214013+2531011.
    EXPECT_EQ(38, nextRandom());
    // Unsigned arithmetic wraps at 32 bits, as the generator's state does.
    uint32_t state = 2531011u * 214013u + 2531011u;
    EXPECT_EQ((int)((state >> 16) & 0x7FFF), nextRandom());
}

} // namespace
