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
    MessageBoxInfo other;
    EXPECT_TRUE(noMessageBoxWithin(setup, 300, &other)) << other.text;
    cancelWizardExpectingInterruption(setup, wizard);
}

TEST(DiscPrompt, CancelEndsTheRunWithZeroAndNoOtherBox) {
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    MessageBoxInfo prompt;
    expectDiscPrompt(setup, prompt);
    answerMessageBox(prompt, IDCANCEL);

    MessageBoxInfo other;
    EXPECT_TRUE(noMessageBoxWithin(setup, 1000, &other)) << other.text;
    EXPECT_EQ(NULL, findWizard(setup.id));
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

// The title with the case of its ASCII letters swapped; equal to the title
// when it has none (as a title written only in Japanese).
std::string caseSwapped(const std::string& title) {
    std::string swapped = title;
    for (const char* p = title.c_str(); *p != '\0'; p = CharNextA(p)) {
        char c = *p;
        size_t at = p - title.c_str();
        if (c >= 'a' && c <= 'z') swapped[at] = (char)(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') swapped[at] = (char)(c - 'A' + 'a');
    }
    return swapped;
}

std::string withoutLastCharacter(const std::string& title) {
    const char* last = title.c_str();
    for (const char* p = title.c_str(); *p != '\0'; p = CharNextA(p)) last = p;
    return title.substr(0, last - title.c_str());
}

struct WrongDisc {
    const char* name;
    std::string title;  // written as GameTitle unless removed
    bool removeTitle;
    std::string root;   // where SETUP.INI lies
};

class WrongDiscIsSkipped : public ::testing::TestWithParam<WrongDisc> {};

TEST_P(WrongDiscIsSkipped, AndThePromptAppears) {
    const WrongDisc& wrong = GetParam();
    if (wrong.title == expectedGameTitle() && !wrong.removeTitle && wrong.root != "C:\\")
        GTEST_SKIP() << "the title of this edition has no letters with case";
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
                      WrongDisc{"TitleInAnotherCase", caseSwapped(expectedGameTitle()), false, "D:"},
                      WrongDisc{"TitleCutShort", withoutLastCharacter(expectedGameTitle()), false, "D:"},
                      WrongDisc{"TitleLonger", expectedGameTitle() + "2", false, "D:"},
                      WrongDisc{"EmptyTitle", "", false, "D:"},
                      WrongDisc{"NoTitle", "", true, "D:"},
                      WrongDisc{"RightDiscOnAFixedDisk", expectedGameTitle(), false, "C:\\"}),
    [](const ::testing::TestParamInfo<WrongDisc>& info) { return std::string(info.param.name); });

}  // namespace
