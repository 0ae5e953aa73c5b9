// The restart after the DirectX setup: Windows refuses it unless the
// process has enabled the shutdown privilege, which is held but disabled
// by default. Wine neither restarts nor checks the privilege, so the test
// stands in for ExitWindowsEx and reads the token at the moment of the
// request.
#include "app/app.h"
#include "common/seams.h"
#include "config/setup_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Missing also stands for a token that could not be opened or read, so a failed query cannot pass
// for a disabled privilege.
enum class Privilege { Missing, Disabled, Enabled };

Privilege shutdownPrivilege() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return Privilege::Missing;
    LUID shutdown;
    // GetTokenInformation fails when the list does not fit, and found then stays Missing. After
    // the 4-byte count, 4096 bytes have room for 341 entries of 12 bytes.
    BYTE buffer[4096];
    DWORD size = 0;
    Privilege found = Privilege::Missing;
    if (LookupPrivilegeValueA(NULL, SE_SHUTDOWN_NAME, &shutdown) &&
        GetTokenInformation(token, TokenPrivileges, buffer, sizeof buffer, &size)) {
        const TOKEN_PRIVILEGES* privileges = (const TOKEN_PRIVILEGES*)buffer;
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
            const LUID& luid = privileges->Privileges[i].Luid;
            if (luid.LowPart == shutdown.LowPart && luid.HighPart == shutdown.HighPart)
                found = (privileges->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) ? Privilege::Enabled
                                                                                      : Privilege::Disabled;
        }
    }
    CloseHandle(token);
    return found;
}

// Passing 0 disables the privilege and SE_PRIVILEGE_ENABLED enables it. AdjustTokenPrivileges also
// returns TRUE when the token does not hold the privilege, so the caller reads the state back with
// shutdownPrivilege.
bool setShutdownPrivilege(DWORD attributes) {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return false;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = attributes;
    bool done = LookupPrivilegeValueA(NULL, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid) &&
                AdjustTokenPrivileges(token, FALSE, &privileges, 0, NULL, NULL);
    CloseHandle(token);
    return done;
}

struct Request {
    UINT flags;
    DWORD reason;
    Privilege privilege;
};
std::vector<Request> g_requests;

// TRUE tells the caller that the restart was accepted, as the real function would.
BOOL WINAPI recordRequest(UINT flags, DWORD reason) {
    g_requests.push_back({flags, reason, shutdownPrivilege()});
    return TRUE;
}

TEST(RestartWindows, RequestsARebootWithTheShutdownPrivilegeEnabled) {
    resetSetupState();
    // Starting from disabled means that an Enabled reading at the request must come from
    // restartWindows itself.
    ASSERT_TRUE(setShutdownPrivilege(0));
    ASSERT_EQ(Privilege::Disabled, shutdownPrivilege()) << "the token should hold the privilege, disabled";
    g_requests.clear();
    g_seams.exitWindows = recordRequest;
    restartWindows();
    // Unhooked before the checks, because a failing ASSERT leaves the test at once and would keep
    // the recorder in place for later tests.
    g_seams.exitWindows = NULL;
    // An ASSERT, since g_requests[0] below must not be read from an empty vector.
    ASSERT_EQ(1u, g_requests.size());
    EXPECT_EQ((UINT)EWX_REBOOT, g_requests[0].flags);
    EXPECT_EQ(0u, g_requests[0].reason);
    EXPECT_EQ(Privilege::Enabled, g_requests[0].privilege);
}

} // namespace
