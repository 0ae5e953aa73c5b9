// A damaged SETUP.INI on the right disc: exactly one box under "INSTCMMN"
// naming the problem, then the run ends with 0 and no wizard.
#include "steps.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// One damaged configuration: the edits to the default SETUP.INI and the full text of the box they
// must lead to. The name becomes part of the test's name, so it has to be unique and made of
// letters and digits.
struct BrokenConfig {
    const char* name;
    // "Key=Value" sets a key, "-Key" removes it.
    std::vector<std::string> changes;
    const char* message;
};

// Starts from a fresh default configuration each time, so no case sees another's edits. They are
// applied in the order listed, and one that is not a removal needs its '='.
SetupIni applyChanges(const std::vector<std::string>& changes) {
    SetupIni ini = defaultSetupIni();
    for (const std::string& change : changes) {
        if (change[0] == '-') {
            ini.remove(change.substr(1));
        } else {
            // The first '=' divides key from value and the rest is kept as it stands: "SetupBmp=
            // ,BANNER.BMP" sets SetupBmp to " ,BANNER.BMP", and "GameExe=" sets an empty value.
            size_t equals = change.find('=');
            ini.set(change.substr(0, equals), change.substr(equals + 1));
        }
    }
    return ini;
}

class ConfigError : public ::testing::TestWithParam<BrokenConfig> {};

TEST_P(ConfigError, ShowsOneBoxUnderInstcmmnAndEndsWithZero) {
    // No case touches GameTitle, so the disc is still taken for the game's and the run gets as far
    // as the damaged key.
    ASSERT_TRUE(writeDisc('E', applyChanges(GetParam().changes)));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));

    expectOnlyErrorBoxThenExitZero(setup, GetParam().message, "INSTCMMN");
}

// Types and shortcuts are numbered from 0, so a count of 2 makes the entries ending in 1 required.
// The second-type cases supply that type's other key, leaving only the one named in the message at
// fault. An empty GameExe is expected to be reported just like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigError,
    ::testing::Values(
        BrokenConfig{"NoCompanyName", {"-CompanyName"}, "SETUP.INI : CompanyName キーが存在しません"},
        BrokenConfig{"NoGameDir", {"-GameDir"}, "SETUP.INI : GameDir キーが存在しません"},
        BrokenConfig{"EmptyGameExe", {"GameExe="}, "SETUP.INI : GameExe キーが存在しません"},
        BrokenConfig{"NoUninstExe", {"-UninstExe"}, "SETUP.INI : UninstExe キーが存在しません"},
        BrokenConfig{"NoSetupBmp", {"-SetupBmp"}, "SETUP.INI : SetupBmp キーが存在しません"},
        BrokenConfig{"SetupBmpWithoutName", {"SetupBmp= ,BANNER.BMP"}, "SETUP.INI : SetupBmps エラー"},
        BrokenConfig{"NoInstallSelects", {"-InstallSelects"}, "SETUP.INI : InstallSelects キーが存在しません"},
        BrokenConfig{"FourTypes", {"InstallSelects=4"}, "SETUP.INI : InstallSelect オーバー"},
        BrokenConfig{"SecondTypeWithoutTitle",
                     {"InstallSelects=2", "InstallFiles1=GAME"},
                     "SETUP.INI : InstallTitle1 キーが存在しません"},
        BrokenConfig{"SecondTypeWithoutFilesKey",
                     {"InstallSelects=2", "InstallTitle1=最小"},
                     "SETUP.INI : InstallFiles1 キーが存在しません"},
        BrokenConfig{"SecondTypeWithoutItem",
                     {"InstallSelects=2", "InstallTitle1=最小", "InstallFiles1=,GAME"},
                     "SETUP.INI : InstallFiles1 エラー"},
        BrokenConfig{"NoShortcuts", {"-Shortcuts"}, "SETUP.INI : Shortcuts キーが存在しません"},
        BrokenConfig{"ElevenShortcuts", {"Shortcuts=11"}, "SETUP.INI : Shortcuts オーバー"},
        BrokenConfig{"NoShortcut0", {"-Shortcut0"}, "SETUP.INI : Shortcut0 キーが存在しません"},
        BrokenConfig{
            "SecondShortcutWithoutName", {"Shortcuts=2", "Shortcut1=GAME.EXE"}, "SETUP.INI : Shortcut1 エラー"},
        BrokenConfig{"ExecAppWithoutArgument", {"ExecApp=notepad.exe"}, "SETUP.INI : ExecApp エラー"}),
    [](const ::testing::TestParamInfo<BrokenConfig>& info) { return std::string(info.param.name); });

// Only the required keys, every optional one missing: no message at all.
TEST(ConfigOptionalKeys, MissingOnesOpenTheWizardWithoutAMessage) {
    SetupIni ini = defaultSetupIni();
    // Checks the premise first: if the default configuration gained one of these keys, the test
    // would stop here instead of passing without having tried its absence.
    for (const char* optional :
         {"GameClass", "DefaultSelect", "InstallSize0", "DiskCheckFile0", "ExecApp", "InstallDirectX",
          "InstallDXMessage", "SelectSetupMessage", "AdditionalUninstallFiles"})
        ASSERT_EQ("", ini.value(optional)) << optional << " is in the default configuration";
    ASSERT_TRUE(writeDisc('E', ini));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    HWND wizard = waitForWizard(setup);
    ASSERT_NE(nullptr, wizard);
    // Looked for before cancelling, because the cancel brings up a box of its own.
    expectNoBoxOnceSettled(setup, wizard);
    cancelWizardExpectingInterruption(setup, wizard);
}

} // namespace
