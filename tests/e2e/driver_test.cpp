// The driver's own promises that every other end-to-end test relies on:
// a setup that hangs fails its test in bounded time, and nothing the setup
// started outlives the test.
#include "steps.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

using namespace e2e;

namespace {

TEST(Driver, ASetupThatDoesNotEndFailsTheTestAndIsEnded) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni()));
    SetupProcess setup;
    ASSERT_TRUE(startSetup(setup, ""));
    ASSERT_NE(nullptr, waitForWizard(setup));
    int code = 0;
    EXPECT_NONFATAL_FAILURE(code = waitForExit(setup, 500), "did not end within 500 ms");
    EXPECT_EQ(kExitTimedOut, code);
    EXPECT_FALSE(isRunning(setup));
}

// The installed "game" here is Notepad, which stays open after the setup
// has ended with 1; it ends with the setup's run, whether it belongs to the
// setup's job or the desktop's shell started it.
TEST(Driver, ProgramsTheSetupStartedEndWithIt) {
    ASSERT_TRUE(writeDisc('D', defaultSetupIni().set("GameExe", "notepad.exe")));
    char windows[MAX_PATH] = {};
    GetSystemDirectoryA(windows, sizeof windows);
    ASSERT_TRUE(writeRegistryString(HKEY_CURRENT_USER, "Software\\Maker\\Game", "InstPath", windows));
    {
        SetupProcess setup;
        ASSERT_TRUE(startSetup(setup, ""));
        EXPECT_EQ(1, waitForExit(setup));
        ASSERT_TRUE(waitUntil([] { return FindWindowA("Notepad", NULL) != NULL; })) << "the game was not started";
    }
    EXPECT_TRUE(waitUntil([] { return FindWindowA("Notepad", NULL) == NULL; }));
}

} // namespace
