// The command line as the user sees it: a bad option is one error box under
// "SETUP" before anything else happens, and the good forms of /a make the
// wizard walk on by itself.
#include "resource_ids.h"
#include "steps.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

struct BadOption {
    const char* arguments;
    const char* message;
};

class CommandLineError : public ::testing::TestWithParam<BadOption> {};

TEST_P(CommandLineError, ShowsItsMessageUnderSetupAndEndsWithZero) {
    // A valid disc is in the drive: a run that got past the command line
    // would open the wizard instead of ending.
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess setup;
    SetupStart start;
    start.arguments = GetParam().arguments;
    // /d removes the executable after the run: let it remove a copy.
    start.copyTo = "C:\\setup-copy\\SETUP.EXE";
    ASSERT_TRUE(startSetup(setup, start));

    SCOPED_TRACE(GetParam().arguments);
    expectOnlyErrorBoxThenExitZero(setup, GetParam().message, "SETUP");
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineError,
                         ::testing::Values(BadOption{"/ab", "コマンドラインオプションエラー(1)"},
                                           BadOption{"-a", "コマンドラインオプションエラー(1)"},
                                           BadOption{"/a x", "コマンドラインオプションエラー(1)"},
                                           BadOption{"あ", "コマンドラインオプションエラー(1)"},
                                           BadOption{"/x", "コマンドラインオプションエラー(2)"},
                                           BadOption{"/", "コマンドラインオプションエラー(2)"},
                                           BadOption{"/a /", "コマンドラインオプションエラー(2)"},
                                           BadOption{"/d\"\"/x", "コマンドラインオプションエラー(2)"},
                                           BadOption{"/d", "コマンドラインオプションエラー(/d)"},
                                           BadOption{"/dx", "コマンドラインオプションエラー(/d)"},
                                           BadOption{"/D x", "コマンドラインオプションエラー(/d)"}));

struct GoodOptions {
    const char* name;
    const char* arguments;
    bool autoAdvance;
};

class AcceptedOptions : public ::testing::TestWithParam<GoodOptions> {};

// The type needs more than any disk holds, so the install step stops on its
// page with the space message and clears auto-advance: a run that walks on
// by itself ends up there without any input, having copied nothing.
TEST_P(AcceptedOptions, DecideWhetherTheWizardWalksOnByItself) {
    ASSERT_TRUE(writeDisc('E', defaultSetupIni().set("InstallSize0", "18446744073709551615")));
    SetupProcess setup;
    SetupStart start;
    start.arguments = GetParam().arguments;
    start.copyTo = "C:\\setup-copy\\SETUP.EXE";
    ASSERT_TRUE(startSetup(setup, start));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);

    const std::string welcome = "「" + expectedGameTitle() + "」のインストールを開始します";
    if (GetParam().autoAdvance) {
        EXPECT_TRUE(waitForControlText(wizard, IDC_INFO, "ディスク容量が足りません"))
            << "stopped at: " << controlText(wizard, IDC_INFO);
        EXPECT_FALSE(controlEnabled(wizard, IDOK));
        EXPECT_TRUE(controlEnabled(wizard, IDC_BACK));
    } else {
        ASSERT_TRUE(waitForControlText(wizard, IDC_INFO, welcome));
        ASSERT_TRUE(settleDialog(wizard));
        EXPECT_EQ(welcome, controlText(wizard, IDC_INFO));
        EXPECT_FALSE(controlEnabled(wizard, IDC_BACK));
    }
    expectNoBoxOnceSettled(setup, wizard);
    cancelWizardExpectingInterruption(setup, wizard);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedOptions,
    ::testing::Values(GoodOptions{"None", "", false}, GoodOptions{"UpperCaseA", "/A", true},
                      GoodOptions{"QuotedA", "\"/a\"", true}, GoodOptions{"TabThenA", "\t/a", true},
                      GoodOptions{"AThenEmptyD", "/a/d\"\"", true}, GoodOptions{"DWithText", "/d\"C:\\x y\"", false},
                      GoodOptions{"DWithoutClosingQuote", "/d\"abc", false}),
    [](const ::testing::TestParamInfo<GoodOptions>& info) { return std::string(info.param.name); });

} // namespace
