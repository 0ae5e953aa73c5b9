// A reinstallation while the game runs: a file of the earlier installation
// that the game holds open stops the install step before anything is
// copied, so the game is never left half new and half old.
#include "install_helpers.h"

using namespace e2e;
using namespace install_test;

namespace {

struct HeldCase {
    const char* name;
    const char* held;  // below installDir
    const char* item;  // the item whose copy would replace it
};

class InstallCopyOverARunningGame : public ::testing::TestWithParam<HeldCase> {};

TEST_P(InstallCopyOverARunningGame, StopsWithTheItemsCopyFailureAndLeavesEveryFileAsItWas) {
    // GAME (README.TXT, DATA\DATA.BIN, setup.dll) and the program, a file
    // item after it.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("InstallFiles0", "GAME,GAME.EXE")));
    // The earlier installation, without records, each file unlike the
    // disc's; setup.dll is not among them.
    std::string installDir = defaultInstallDir();
    const std::vector<std::pair<std::string, std::string>> earlier = {
        {"DATA\\DATA.BIN", "old data"}, {"GAME.EXE", "old program"}, {"README.TXT", "old readme"}};
    for (const auto& file : earlier) ASSERT_TRUE(writeFileBytes(joinWindowsPath(installDir, file.first), file.second));
    // The running game holds the file, sharing it for reading only.
    std::string held = joinWindowsPath(installDir, GetParam().held);
    HANDLE game = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, game);

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, "/a"));
    expectErrorBox(setup, "SETUP.INI : InstallFiles0 : \"" + std::string(GetParam().item) + "\" のコピーに失敗しました");
    expectInterruptedRun(setup);
    CloseHandle(game);

    std::vector<std::string> names;
    for (const auto& file : earlier) {
        names.push_back(file.first);
        std::string bytes;
        EXPECT_TRUE(readFileBytes(joinWindowsPath(installDir, file.first), bytes)) << file.first;
        EXPECT_EQ(file.second, bytes) << file.first;
    }
    EXPECT_EQ(names, listFiles(installDir)) << "something was copied";
    expectRecordsGone();
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallCopyOverARunningGame,
                         ::testing::Values(HeldCase{"DataFileHeld", "DATA\\DATA.BIN", "GAME"},
                                           // Of the second item: GAME is not copied first.
                                           HeldCase{"ProgramHeld", "GAME.EXE", "GAME.EXE"}),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

}  // namespace
