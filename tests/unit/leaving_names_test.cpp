// The disc checker's test for names that reach outside the folder they are
// joined to.
#include "check/check.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    bool leaves;
};

TEST(NameLeavesFolder, TellsNamesThatReachOutsideFromNamesThatStay) {
    const NameCase cases[] = {
        {"..\\..\\victim", true},
        {"GAME\\..\\..\\x", true},
        {"GAME\\..", true},
        {"../x", true},
        {"\\Windows", true},
        {"/etc", true},
        {"C:\\victim", true},
        {"夏色ソナタ", false},
        {"GAME\\DATA", false},
        {"...", false},
        {"a..b\\..c", false},
        {"http://www.example.com/sonata/", false},
        // ソ is 83 5C: its trail byte is no separator, so "ソ.." is one part.
        {"ソ..", false},
        {"ソ\\..", true},
        {"", false},
    };
    for (const NameCase& c : cases) EXPECT_EQ(c.leaves, nameLeavesFolder(c.name) != NULL) << c.name;
}

struct CharacterCase {
    const char* name;
    const char* character; // NULL: a name a file may have
};

TEST(CharacterNoNameHolds, FindsTheFirstForbiddenCharacterButNotSeparatorsOrTrailBytes) {
    const CharacterCase cases[] = {
        {"Mar*low", "*"},
        {"a?b", "?"},
        {"say \"hi\"", "\""},
        {"x<y>", "<"},
        {"GAME\\DATA:STREAM", ":"},
        {"tab\there", "a control character"},
        {"C:\\Games\\x", NULL},
        {"GAME/DATA", NULL},
        {"夏色ソナタ", NULL},
        // 83 7C is one character (ポ... a trail byte equal to "|"): ポ is 83 7C.
        {"ポータル", NULL},
        {"ポ|", "|"},
        {"", NULL},
    };
    for (const CharacterCase& c : cases) {
        const char* found = characterNoNameHolds(c.name);
        if (c.character == NULL)
            EXPECT_EQ(nullptr, found) << c.name;
        else
            EXPECT_STREQ(c.character, found) << c.name;
    }
}

TEST(TextEncodingProblem, TellsCodePage932FromOtherEncodings) {
    EXPECT_EQ(nullptr, textEncodingProblem("[SETUP]\r\nGameTitle=夏色ソナタ\r\n"));
    EXPECT_EQ(nullptr, textEncodingProblem("[SETUP]\r\nCompanyName=Marlow\r\n"));
    EXPECT_STREQ("UTF-8 with a byte-order mark", textEncodingProblem("\xEF\xBB\xBF[SETUP]\r\n"));
    EXPECT_STREQ("UTF-16LE", textEncodingProblem(std::string("\xFF\xFE[\0S\0", 6)));
    EXPECT_STREQ("UTF-16BE", textEncodingProblem("\xFE\xFF\0["));
    // 夏 in UTF-8 (E5 A4 8F), no byte-order mark.
    EXPECT_STREQ("UTF-8", textEncodingProblem("GameTitle=\xE5\xA4\x8F\r\n"));
}

TEST(LoneLeadBytes, FindsALeadByteWithoutItsTrailByteAndWhatFollowsIt) {
    // ソ is 83 5C; 0x83 alone is half of a character.
    std::string bytes = "[SETUP]\nGameDir=ソ\x83\nInstallFiles1=GAME\r\n"
                        "SetupBmp=A\x83,B.BMP\r\nGameExe=ソ\r\nInstallTitle0=x\x83\r\n; note \x83\nUninstExe=U\x83";
    std::vector<LoneLeadByte> found = loneLeadBytes(bytes);
    ASSERT_EQ(5u, found.size());
    EXPECT_EQ(2, found[0].line);
    EXPECT_EQ("GameDir", found[0].key);
    EXPECT_EQ(0x83, found[0].byte);
    EXPECT_EQ(LoneLeadByte::kLineBreak, found[0].before);
    EXPECT_EQ("InstallFiles1", found[0].nextKey);
    EXPECT_EQ("SetupBmp", found[1].key);
    EXPECT_EQ(LoneLeadByte::kComma, found[1].before);
    EXPECT_EQ("InstallTitle0", found[2].key);
    EXPECT_EQ(LoneLeadByte::kLineBreakPair, found[2].before);
    // The comment takes the bare line feed, and UninstExe with it.
    EXPECT_EQ(LoneLeadByte::kComment, found[3].place);
    EXPECT_EQ(7, found[3].line);
    EXPECT_EQ(LoneLeadByte::kLineBreak, found[3].before);
    EXPECT_EQ("UninstExe", found[3].nextKey);
    EXPECT_EQ("UninstExe", found[4].key);
    EXPECT_EQ(8, found[4].line);
    EXPECT_EQ(LoneLeadByte::kEndOfFile, found[4].before);
}

// Key lines with their sections as the profile reader meets them: blanks
// around keys and values dropped, comments and blank lines skipped, a key
// above the first section in none.
TEST(IniKeyLines, GivesEachKeyLineWithItsSection) {
    std::vector<IniLine> lines = iniKeyLines(
        "Stray=1\n; note=no key\r\n\r\n [SETUP] \r\n CompanyName = Marlow ; maker \r\nGameDir=\n[OPTIONS]\nA=b");
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(1, lines[0].line);
    EXPECT_EQ("", lines[0].section);
    EXPECT_EQ("Stray", lines[0].key);
    EXPECT_EQ(5, lines[1].line);
    EXPECT_EQ("SETUP", lines[1].section);
    EXPECT_EQ("CompanyName", lines[1].key);
    EXPECT_EQ("Marlow ; maker", lines[1].value);
    EXPECT_EQ("GameDir", lines[2].key);
    EXPECT_EQ("", lines[2].value);
    EXPECT_EQ("OPTIONS", lines[3].section);
    EXPECT_EQ(8, lines[3].line);
}

// A section line or a comment that ends in a lone lead byte matters only
// before a bare line feed; a lead byte with its trail byte is no lone one.
TEST(LoneLeadBytes, ASectionLineOrACommentSwallowsTheNextLineOnlyBeforeABareLineFeed) {
    std::vector<LoneLeadByte> found =
        loneLeadBytes("[SETUP]\x83\nGameDir=a\r\n; ソ\r\n; x\x83\r\n;\x83\x83\x83\nGameExe=G\r\n");
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(LoneLeadByte::kSection, found[0].place);
    EXPECT_EQ(1, found[0].line);
    EXPECT_EQ("GameDir", found[0].nextKey);
    EXPECT_EQ(LoneLeadByte::kComment, found[1].place);
    EXPECT_EQ(5, found[1].line);
    EXPECT_EQ("GameExe", found[1].nextKey);
    EXPECT_EQ(LoneLeadByte::kLineBreak, found[1].before);
}

} // namespace
