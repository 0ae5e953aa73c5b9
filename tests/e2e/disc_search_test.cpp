// Finding the game disc: the prompt while no drive holds it, a disc
// inserted while the prompt is open, the drive that holds it among others,
// and discs that must not be taken for it.
#include "steps.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

TEST(DiscPrompt, RepeatsUntilTheDiscIsInsertedThenOpensTheWizard) {
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    MessageBoxInfo prompt;
    expectDiscPrompt(setup, prompt);

    // OK with the drives still empty searches again and asks again.
    answerMessageBox(prompt, IDOK);
    expectDiscPrompt(setup, prompt);
    EXPECT_EQ(NULL, findWizard(setup.id));

    std::string disc = spareDiscFolder("game");
    ASSERT_TRUE(writeDisc(disc, defaultSetupIni()));
    ASSERT_TRUE(insertDisc('F', disc));
    answerMessageBox(prompt, IDOK);

    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    EXPECT_EQ(wizardCaption(), windowText(wizard));
    expectNoBoxOnceSettled(setup, wizard);
    cancelWizardExpectingInterruption(setup, wizard);
}

TEST(DiscPrompt, CancelEndsTheRunWithZeroAndNoOtherBox) {
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    MessageBoxInfo prompt;
    expectDiscPrompt(setup, prompt);
    answerMessageBox(prompt, IDCANCEL);

    std::string other;
    EXPECT_TRUE(endsWithoutWindow(setup, &other)) << other;
    EXPECT_EQ(0, waitForExit(setup));
}

TEST(DiscSearch, TakesTheLaterDriveWhenTheFirstHoldsAnotherGame) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("GameTitle", "別のゲーム").set("CompanyName", "Other")));
    ASSERT_TRUE(writeDisc('E', defaultSetupIni()));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    // The caption comes from the GameTitle of the disc that was taken.
    EXPECT_EQ(wizardCaption(), windowText(wizard));
    cancelWizardExpectingInterruption(setup, wizard);
}

std::string withoutLastCharacter(const std::string& title) {
    const char* last = title.c_str();
    for (const char* p = title.c_str(); *p != '\0'; p = CharNextA(p)) last = p;
    return title.substr(0, last - title.c_str());
}

struct WrongDisc {
    const char* name;
    std::string title; // written as GameTitle unless removed
    bool removeTitle;
    std::string root; // where SETUP.INI lies
};

class WrongDiscIsSkipped : public ::testing::TestWithParam<WrongDisc> {};

TEST_P(WrongDiscIsSkipped, AndThePromptAppears) {
    const WrongDisc& wrong = GetParam();
    SetupIni ini = defaultSetupIni().set("GameTitle", wrong.title);
    if (wrong.removeTitle) ini.remove("GameTitle");
    ASSERT_TRUE(writeDisc(wrong.root == "D:" ? discFolder('D') : wrong.root, ini));

    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    MessageBoxInfo prompt;
    expectDiscPrompt(setup, prompt);
    EXPECT_EQ(NULL, findWizard(setup.id));
    answerMessageBox(prompt, IDCANCEL);
    EXPECT_EQ(0, waitForExit(setup));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongDiscIsSkipped,
    ::testing::Values(WrongDisc{"AnotherTitle", "別のゲーム", false, "D:"},
                      WrongDisc{"TitleCutShort", withoutLastCharacter(expectedGameTitle()), false, "D:"},
                      WrongDisc{"TitleLonger", expectedGameTitle() + "2", false, "D:"},
                      WrongDisc{"EmptyTitle", "", false, "D:"}, WrongDisc{"NoTitle", "", true, "D:"},
                      WrongDisc{"RightDiscOnAFixedDisk", expectedGameTitle(), false, "C:\\"}),
    [](const ::testing::TestParamInfo<WrongDisc>& info) { return std::string(info.param.name); });

// The sample title has no letters with case, so an edition whose title has
// them shows that the comparison is exact: the title in capitals is another
// game, the title as built is this one.
TEST(TitleCase, ADiscWithTheTitleInAnotherCaseIsSkipped) {
    const std::string title = LATIN_EDITION_TITLE;
    ASSERT_TRUE(writeDisc(discFolder('D'), defaultSetupIni().set("GameTitle", "SUMMER SONATA")));
    SetupStart start;
    start.program = LATIN_TITLE_EDITION_PATH;
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, start));

    MessageBoxInfo prompt;
    ASSERT_TRUE(waitForMessageBox(setup, prompt)) << "no insert-disc prompt";
    EXPECT_EQ("DVD-ROMドライブに「" + title + "」ゲームディスクを入れて下さい", prompt.text);
    EXPECT_EQ(NULL, findWizard(setup.id));

    ASSERT_TRUE(writeDisc(discFolder('E'), defaultSetupIni().set("GameTitle", title)));
    answerMessageBox(prompt, IDOK);
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    EXPECT_EQ(title + " 修正セットアップ", windowText(wizard));
    pressButton(wizard, IDCANCEL);
    MessageBoxInfo interrupted;
    ASSERT_TRUE(waitForMessageBox(setup, interrupted));
    EXPECT_EQ("インストールが中断されました", interrupted.text);
    answerMessageBox(interrupted, IDOK);
    EXPECT_EQ(0, waitForExit(setup));
}

} // namespace
