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

}  // namespace
