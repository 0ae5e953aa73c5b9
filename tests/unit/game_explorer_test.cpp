#include "common/common.h"
#include "config/setup_state.h"
#include "install/install.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>

namespace {

// {A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90} in memory order.
const BYTE kExpected[16] = {0xD4, 0xC3, 0xB2, 0xA1, 0xF6, 0xE5, 0x18, 0x07,
                            0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90};

TEST(GameInstanceId, RegistryFormInEitherCaseGivesTheGuidsBytes) {
    for (const WCHAR* text : {L"{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}", L"{a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90}",
                              L"{a1B2c3D4-E5f6-0718-293A-4b5C6d7E8f90}"}) {
        GUID guid = {};
        ASSERT_TRUE(parseGameInstanceId(text, 38, &guid)) << text;
        EXPECT_EQ(0, memcmp(kExpected, &guid, 16)) << text;
    }
}

TEST(GameInstanceId, EachCharacterGivesOnlyTheFourBitsOfItsDigit) {
    // Digits are not validated; a character below '0' in a low digit must
    // leave the high digit of its byte alone.
    const struct {
        const WCHAR* text;
        BYTE last;
    } cases[] = {
        {L"{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F9/}", 0x9F},
        {L"{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F5 }", 0x50},
        {L"{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F/0}", 0xF0},
    };
    for (const auto& c : cases) {
        GUID guid = {};
        ASSERT_TRUE(parseGameInstanceId(c.text, 38, &guid)) << c.text;
        EXPECT_EQ(0, memcmp(kExpected, &guid, 15)) << c.text;
        EXPECT_EQ(c.last, ((BYTE*)&guid)[15]) << c.text;
    }
}

TEST(GameInstanceId, AnythingButTheRegistryFormIsIgnored) {
    const struct {
        const WCHAR* text;
        UINT length;
    } cases[] = {
        {L"{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F9}", 37},   // one digit short
        {L"{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F900}", 39}, // one too many
        {L"{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}x", 39}, // the form, then more
        {L"A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90", 36},    // no braces
        {L"{A1B2C3D4E-5F6-0718-293A-4B5C6D7E8F90}", 38},  // hyphen out of place
        {L"(A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90)", 38},  {L"", 0}, {NULL, 38},
    };
    for (const auto& c : cases) {
        GUID guid;
        memset(&guid, 0xEE, sizeof guid);
        EXPECT_FALSE(parseGameInstanceId(c.text, c.length, &guid)) << (c.text ? c.text : L"(null)");
        for (size_t i = 0; i < sizeof guid; ++i) EXPECT_EQ(0xEE, ((BYTE*)&guid)[i]);
    }
}

TEST(GameInstanceId, ExactlyThirtyEightUnitsAreReadAndSixteenBytesWritten) {
    // The id's text ends the buffer: no terminator follows it.
    WCHAR text[38];
    memcpy(text, L"{A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}", sizeof text);
    BYTE out[18];
    memset(out, 0xEE, sizeof out);
    ASSERT_TRUE(parseGameInstanceId(text, 38, (GUID*)(out + 1)));
    EXPECT_EQ(0xEE, out[0]);
    EXPECT_EQ(0, memcmp(kExpected, out + 1, 16));
    EXPECT_EQ(0xEE, out[17]);
}

TEST(RemoveGameFromExplorer, NullIdIsAnInvalidArgument) {
    EXPECT_EQ(E_INVALIDARG, removeGameFromExplorer(GUID{}));
}

// Runs work on a thread of its own, first in the given COM state, and
// reports what the thread's COM state is afterwards.
enum class ComState { None, SingleThreaded };

struct ComRun {
    ComState before;
    const std::function<void()>* work;
    std::string result;
};

DWORD WINAPI comRunThread(void* parameter) {
    ComRun& run = *static_cast<ComRun*>(parameter);
    if (run.before == ComState::SingleThreaded && CoInitialize(NULL) != S_OK) {
        run.result = "no apartment to begin with";
        return 0;
    }
    (*run.work)();
    // Asking for the multithreaded apartment tells what is left.
    HRESULT probe = CoInitializeEx(NULL, COINIT_MULTITHREADED);
    if (SUCCEEDED(probe)) CoUninitialize();
    if (run.before == ComState::SingleThreaded) CoUninitialize();
    HRESULT after = CoInitializeEx(NULL, COINIT_MULTITHREADED);
    if (SUCCEEDED(after)) CoUninitialize();
    char text[64];
    snprintf(text, sizeof text, "%08lx then %08lx", (unsigned long)probe, (unsigned long)after);
    run.result = text;
    return 0;
}

std::string comStateAfter(ComState before, const std::function<void()>& work) {
    ComRun run = {before, &work, ""};
    HANDLE thread = CreateThread(NULL, 0, comRunThread, &run, 0, NULL);
    if (thread == NULL) return "no thread";
    WaitForSingleObject(thread, 60000);
    CloseHandle(thread);
    return run.result;
}

TEST(GameExplorerCom, EachCallLeavesTheThreadsApartmentAsItFoundIt) {
    resetSetupState();
    copyText(g_state.config.CompanyName, "Maker");
    copyText(g_state.config.GameDir, "Game");
    copyText(g_state.installRoot, "C:\\nowhere");
    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"probeGameExplorer", [] { EXPECT_TRUE(probeGameExplorer()); }},
        {"addGameToExplorer",
         [] {
             // No setup.dll there: the call fails and leaves the id alone.
             GUID id = {};
             EXPECT_TRUE(FAILED(addGameToExplorer(&id)));
             EXPECT_TRUE(guidIsNull(id));
         }},
        {"removeGameFromExplorer", [] { EXPECT_EQ(E_INVALIDARG, removeGameFromExplorer(GUID{})); }},
        {"lookUpGameInstanceId",
         [] {
             // Wine's WMI has no games namespace.
             GUID id = {};
             EXPECT_EQ((HRESULT)0x8004100E, lookUpGameInstanceId("Game", &id));
             EXPECT_TRUE(guidIsNull(id));
         }},
    };
    // No COM before: none after (a multithreaded request then begins it anew).
    // The start-up apartment before: it is still there until its own end.
    for (const auto& c : calls) {
        EXPECT_EQ("00000000 then 00000000", comStateAfter(ComState::None, c.call)) << c.name;
        EXPECT_EQ("80010106 then 00000000", comStateAfter(ComState::SingleThreaded, c.call)) << c.name;
    }
}

} // namespace
