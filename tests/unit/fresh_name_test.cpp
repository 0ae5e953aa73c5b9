// The fresh names the next run removes: exactly the form the writer makes
// beside the name it writes, and nothing that merely looks like one.
#include "common/fresh_name.h"
#include "common/common.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsFreshNameOf, TakesOnlyTheWritersOwnFormBesideTheName) {
    struct Case {
        const char* fileName;
        const char* name;
        bool fresh;
    } cases[] = {
        {"README.TXT.00000108.0", "README.TXT", true},
        {"README.TXT.0000abcd.63", "README.TXT", true},
        {"公式サイト.url.ffffffff.12", "公式サイト.url", true},
        // A name without an extension, and one whose trail byte is 0x5C.
        {"DELSUP.00000108.0", "DELSUP", true},
        {"ソフト.00000108.7", "ソフト", true},
        // Beside another name: a longer, a shorter, a differently cased one.
        {"README.TXT.00000108.0", "README.TX", false},
        {"README.TXT.00000108.0", "EADME.TXT", false},
        {"README.TXT.00000108.0", "README.TXT.00000108", false},
        {"readme.txt.00000108.0", "README.TXT", false},
        {"README.TXT", "README.TXT", false},
        {".00000108.0", "", false},
        // The process id: eight lower-case hexadecimal digits, no more, no fewer.
        {"README.TXT.0000108.0", "README.TXT", false},
        {"README.TXT.000000108.0", "README.TXT", false},
        {"README.TXT.0000ABCD.0", "README.TXT", false},
        {"README.TXT.0000abcg.0", "README.TXT", false},
        {"README.TXT.00000108", "README.TXT", false},
        {"README.TXT.00000108-0", "README.TXT", false},
        // The try: decimal as written, below the number of tries.
        {"README.TXT.00000108.", "README.TXT", false},
        {"README.TXT.00000108.00", "README.TXT", false},
        {"README.TXT.00000108.01", "README.TXT", false},
        {"README.TXT.00000108.64", "README.TXT", false},
        {"README.TXT.00000108.100", "README.TXT", false},
        {"README.TXT.00000108.4294967296", "README.TXT", false},
        {"README.TXT.00000108.1a", "README.TXT", false},
        {"README.TXT.00000108.0.bak", "README.TXT", false},
        {"README.TXT.bak", "README.TXT", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fresh, isFreshNameOf(c.fileName, c.name)) << c.fileName << " beside " << c.name;
}

// The matcher knows the form the writer really makes: a fresh file made by
// it, under this process's id, is taken for one.
TEST(IsFreshNameOf, TakesTheNameTheWriterMakes) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "fresh-name-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), NULL);
    std::string path = folder + "\\UPDATE.INI";
    char fresh[MAX_PATH];
    HANDLE file =
        createFreshFileBeside(path.c_str(), fresh, sizeof fresh, GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    discardOpenFile(file);
    std::string made = fresh;
    ASSERT_EQ(folder + "\\", made.substr(0, folder.size() + 1));
    EXPECT_TRUE(isFreshNameOf(made.c_str() + folder.size() + 1, "UPDATE.INI")) << made;
    RemoveDirectoryA(folder.c_str());
}

} // namespace
