// Where each item's copy goes: the one plan that the install step carries
// out and the disc checker reads.
#include "common/common.h"
#include "config/setup_state.h"
#include "file_text.h"
#include "install/copy_plan.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace {

class CopyPlan : public ::testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        disc_ = std::string(temp) + "plan-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(disc_.c_str(), NULL);
        CreateDirectoryA((disc_ + "GAME").c_str(), NULL);
        CreateDirectoryA((disc_ + "DATA").c_str(), NULL);
        CreateDirectoryA((disc_ + "DATA\\MOVIE").c_str(), NULL);
        writeFile(disc_ + "DATA\\A.BIN", "a");
    }
    CopyPlanOutcome plan(const char* path, bool first, bool installDirExists, CopyPlanItem* out) {
        copyText(item_.path, path);
        return planItemCopy(item_, first, disc_.c_str(), installDir_.c_str(), installDirExists, out);
    }
    std::string disc_;
    std::string installDir_ = "C:\\Program Files\\Maker\\Game";
    InstallFileItem item_ = {};
};

TEST_F(CopyPlan, EachItemLandsWhereTheShellPutsIt) {
    struct Case {
        const char* path;
        bool first, installDirExists;
        bool isFolder;
        const char* shellSource; // relative to the disc
        const char* destination; // relative to installDir, "" for installDir
        const char* landed;      // relative to installDir
    } cases[] = {
        // A first folder into a missing installDir becomes it.
        {"GAME", true, false, true, "GAME", "", ""},
        // Into one that stands (a run ended halfway), its contents go in.
        {"GAME", true, true, true, "GAME\\*", "", ""},
        // A later folder lands in a folder of its own name.
        {"DATA\\MOVIE", false, true, true, "DATA\\MOVIE", "", "MOVIE"},
        // A first item ending in a backslash still fills installDir.
        {"GAME\\", true, false, true, "GAME\\", "", ""},
        // A file goes to its full path, first or not.
        {"DATA\\A.BIN", true, false, false, "DATA\\A.BIN", "DATA\\A.BIN", "DATA\\A.BIN"},
        {"DATA\\A.BIN", false, true, false, "DATA\\A.BIN", "DATA\\A.BIN", "DATA\\A.BIN"},
        // What is not on the disc counts as a folder, which the shell fails
        // without a box of its own.
        {"NOSUCH", false, true, true, "NOSUCH", "", "NOSUCH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.first ? " first" : " later") +
                     (c.installDirExists ? ", installDir there" : ""));
        CopyPlanItem item;
        ASSERT_EQ(kCopyPlanned, plan(c.path, c.first, c.installDirExists, &item));
        EXPECT_EQ(c.isFolder, item.isFolder);
        EXPECT_EQ(disc_ + c.shellSource, item.shellSource);
        EXPECT_EQ(disc_ + c.path, item.source);
        EXPECT_EQ(c.destination[0] ? installDir_ + "\\" + c.destination : installDir_, item.destination);
        EXPECT_EQ(c.landed, std::string(item.landedRelative));
        EXPECT_EQ(c.landed[0] ? installDir_ + "\\" + c.landed : installDir_, item.landed);
        // The shell reads both as lists up to a double NUL.
        EXPECT_EQ('\0', item.shellSource[strlen(item.shellSource) + 1]);
        EXPECT_EQ('\0', item.destination[strlen(item.destination) + 1]);
    }
}

TEST_F(CopyPlan, ALaterFolderWithoutANameAndAPathTooLongAreNotPlanned) {
    CopyPlanItem item;
    EXPECT_EQ(kCopyPlanNoFolderName, plan("GAME\\", false, true, &item));
    // installDir and the file together: 258 bytes fit with the shell's two
    // NULs, 259 do not.
    installDir_ = "C:\\" + std::string(258 - 3 - strlen("\\DATA\\A.BIN"), 'd');
    ASSERT_EQ(kCopyPlanned, plan("DATA\\A.BIN", false, true, &item));
    EXPECT_EQ(258u, strlen(item.landed));
    installDir_ += "d";
    EXPECT_EQ(kCopyPlanTooLong, plan("DATA\\A.BIN", false, true, &item));
}

} // namespace
