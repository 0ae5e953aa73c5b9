// The names CompanyName and GameDir may give the installation's folders:
// the setup refuses a destination below any other, and the disc checker
// reports it with the same judgement.
#include "common/folder_names.h"
#include "common/common.h"
#include "config/config.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CheckFolderName, RefusesWhatNoFolderNameMayBe) {
    struct Case {
        std::string name;
        FolderNameProblem problem;
        char character;
        const char* device;
    } cases[] = {
        {"Maker", kFolderNameFits, 0, NULL},
        {"Maker\\Game", kFolderNameFits, 0, NULL},
        // A trail byte of 0x5C or 0x7C ("|") is no separator and no
        // forbidden character: ソ is 83 5C, ポ is 83 7C.
        {"ソフト", kFolderNameFits, 0, NULL},
        {"\x83\x7C\x83\x5C", kFolderNameFits, 0, NULL},
        {"CONSOLE", kFolderNameFits, 0, NULL},
        {"COM10", kFolderNameFits, 0, NULL},
        {"LPT", kFolderNameFits, 0, NULL},
        {"Mar*low", kFolderNameCharacter, '*', NULL},
        {"a<b", kFolderNameCharacter, '<', NULL},
        {"a>b", kFolderNameCharacter, '>', NULL},
        {"C:Game", kFolderNameCharacter, ':', NULL},
        {"say\"hi\"", kFolderNameCharacter, '"', NULL},
        {"a|b", kFolderNameCharacter, '|', NULL},
        {"why?", kFolderNameCharacter, '?', NULL},
        {"tab\there", kFolderNameCharacter, '\t', NULL},
        {"Maker\\Ga\x1Fme", kFolderNameCharacter, '\x1F', NULL},
        {"CON", kFolderNameDevice, 0, "CON"},
        {"prn", kFolderNameDevice, 0, "PRN"},
        {"Aux.txt", kFolderNameDevice, 0, "AUX"},
        {"NUL.", kFolderNameDevice, 0, "NUL"},
        {"com1 ", kFolderNameDevice, 0, "COM1"},
        {"COM9.tar.gz", kFolderNameDevice, 0, "COM9"},
        {"LPT1 .log", kFolderNameDevice, 0, "LPT1"},
        {"Maker\\lpt9", kFolderNameDevice, 0, "LPT9"},
        {"con\\Game", kFolderNameDevice, 0, "CON"},
        {"A/B", kFolderNameCharacter, '/', NULL},
        {"..\\..\\Windows", kFolderNameLeaves, 0, NULL},
        {"Maker\\..", kFolderNameLeaves, 0, NULL},
        {".", kFolderNameLeaves, 0, NULL},
        {"\\Game", kFolderNameLeaves, 0, NULL},
        {"Maker\\\\Game", kFolderNameLeaves, 0, NULL},
        {"Game\\", kFolderNameLeaves, 0, NULL},
        {".Game", kFolderNameFits, 0, NULL},
        {"Game.", kFolderNameTrailing, 0, NULL},
        {"Game ", kFolderNameTrailing, 0, NULL},
        {"Maker.\\Game", kFolderNameTrailing, 0, NULL},
        {"...", kFolderNameTrailing, 0, NULL},
        // A trail byte is never a dot or a blank: 表 is 95 5C.
        {"ゲーム表", kFolderNameFits, 0, NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderNameCheck check = checkFolderName(c.name.c_str());
        EXPECT_EQ(c.problem, check.problem);
        EXPECT_EQ(c.character, check.character);
        if (c.device == NULL)
            EXPECT_EQ(nullptr, check.device);
        else
            EXPECT_STREQ(c.device, check.device);
    }
}

// Every path below the installation folder is made through this: with a
// name no folder may have it makes none, so the destination page refuses
// the destination before anything is copied.
TEST(CheckFolderName, NoInstallDirIsMadeOfSuchAName) {
    resetSetupState();
    copyText(g_state.installRoot, "C:\\Program Files");
    copyText(g_state.config.GameDir, "Game");
    char installDir[kPathSize];
    for (const char* company : {"Mar*low", "NUL", "Maker\\aux.dat", "Marlow.", "Marlow "}) {
        copyText(g_state.config.CompanyName, company);
        EXPECT_FALSE(composeInstallDir(installDir, g_state.installRoot, g_state.config)) << company;
    }
    copyText(g_state.config.CompanyName, "Maker");
    ASSERT_TRUE(composeInstallDir(installDir, g_state.installRoot, g_state.config));
    EXPECT_STREQ("C:\\Program Files\\Maker\\Game", installDir);
    copyText(g_state.config.GameDir, "Con.txt");
    EXPECT_FALSE(composeInstallDir(installDir, g_state.installRoot, g_state.config));
}

} // namespace
