/*
 * Checks three decisions of the wizard: which setup type starts selected, which banner a random
 * draw picks, and how the destination text is put together. The first two are tables of plain
 * inputs and results. The preview tests also depend on the global g_state, which their fixture
 * resets and fills with folder names before each test.
 */
#include "config/setup_state.h"
#include "wizard/wizard.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace {

// A default counts when it is at least 0 and below InstallSelects: with 2 types, 1 is kept and 2
// falls back to 0.
TEST(InitialSelectedType, KeepsDefaultSelectOnlyWhenItNamesAConfiguredType) {
    const struct {
        int32_t installSelects, defaultSelect, expected;
    } cases[] = {
        {3, 2, 2}, {3, 0, 0},  {2, 1, 1},          {2, 2, 0}, // the third radio button is not shown
        {3, 3, 0}, {3, -1, 0}, {3, 0x7FFFFFFF, 0}, {3, (int32_t)0x80000000, 0},
        {0, 0, 0}, {0, 2, 0},  {-4, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.installSelects << " types, DefaultSelect " << c.defaultSelect);
        SetupConfig config = {};
        config.InstallSelects = c.installSelects;
        config.DefaultSelect = c.defaultSelect;
        EXPECT_EQ(c.expected, initialSelectedType(config));
    }
}

// The in-range rows follow draw * (lastIndex + 1) / 32768 rounded down: 10922 * 3 = 32766 gives 0,
// and 10923 * 3 = 32769 gives 1.
TEST(BannerIndexForDraw, SplitsTheDrawsEvenlyAndStaysInsideTheNames) {
    const struct {
        int draw;
        int32_t lastIndex, expected;
    } cases[] = {
        {0, 2, 0},
        {10922, 2, 0},
        {10923, 2, 1},
        {21845, 2, 1},
        {21846, 2, 2},
        {32767, 2, 2},
        {32767, 0, 0},
        {16383, 1, 0},
        {16384, 1, 1},
        {32767, 19, 19},
        // Outside what the loader and the generator produce.
        {40000, 2, 2},
        {-5, 2, 0},
        {32767, 25, 19},
        {32767, -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "draw " << c.draw << ", last index " << c.lastIndex);
        EXPECT_EQ(c.expected, bannerIndexForDraw(c.draw, c.lastIndex));
    }
}

class DestinationPreview : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        strcpy(g_state.config.CompanyName, "Maker");
        strcpy(g_state.config.GameDir, "Game");
    }
};

// A root that already ends in a backslash gets no second one, while an empty root still gets the
// leading one.
TEST_F(DestinationPreview, AddsCompanyAndGameFolders) {
    const struct {
        const char* root;
        const char* expected;
    } cases[] = {
        {"C:\\Games", "C:\\Games\\Maker\\Game"},
        {"D:\\", "D:\\Maker\\Game"},
        {"", "\\Maker\\Game"},
        {"C:\\ゲーム表", "C:\\ゲーム表\\Maker\\Game"},
    };
    for (const auto& c : cases) {
        char preview[kPreviewSize];
        ASSERT_TRUE(composeDestinationPreview(c.root, preview));
        EXPECT_STREQ(c.expected, preview);
    }
}

// The longest text is 3 * 259 characters and 2 backslashes, 779 in all, or 780 bytes with the
// terminator.
TEST_F(DestinationPreview, HoldsTheLongestTextWholeAndRefusesLonger) {
    std::string root(259, 'r'), company(259, 'c'), game(259, 'g');
    strcpy(g_state.config.CompanyName, company.c_str());
    strcpy(g_state.config.GameDir, game.c_str());
    // A sentinel after the buffer shows any write past it.
    struct {
        char preview[kPreviewSize];
        char sentinel[8];
    } guarded;
    memset(&guarded, '#', sizeof guarded);
    ASSERT_TRUE(composeDestinationPreview(root.c_str(), guarded.preview));
    EXPECT_EQ(root + "\\" + company + "\\" + game, guarded.preview);
    EXPECT_EQ(0, memcmp(guarded.sentinel, "########", 8));

    // kPreviewSize characters leave no room for the terminator, so this is refused by the root
    // alone.
    std::string tooLong(kPreviewSize, 'x');
    EXPECT_FALSE(composeDestinationPreview(tooLong.c_str(), guarded.preview));
    EXPECT_STREQ("", guarded.preview);
    EXPECT_EQ(0, memcmp(guarded.sentinel, "########", 8));
}

} // namespace
