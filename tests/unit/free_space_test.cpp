#include "config/setup_state.h"
#include "install/install.h"

#include <gtest/gtest.h>

namespace {

const uint64_t kUntouched = 0xDEADBEEFCAFEF00Dull;

int g_exCalls;
BOOL g_exAnswer;

BOOL WINAPI fakeGetDiskFreeSpaceEx(LPCSTR, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free) {
    ++g_exCalls;
    if (!g_exAnswer) return FALSE;
    // Beyond 32 bits, so that a narrowing anywhere would show.
    available->QuadPart = 0x123456789ull;
    total->QuadPart = 0x2000000000ull;
    free->QuadPart = 0x223456789ull;
    return TRUE;
}

class QueryFreeSpace : public ::testing::Test {
protected:
    void SetUp() override {
        resetSetupState();
        g_exCalls = 0;
        g_exAnswer = TRUE;
    }
};

TEST_F(QueryFreeSpace, LooksUpTheExtendedQueryOnceAndKeepsItForTheRun) {
    uint64_t available = kUntouched, total = kUntouched, free = kUntouched;
    ASSERT_TRUE(queryFreeSpace("C:", &available, &total, &free));
    EXPECT_TRUE(g_state.getDiskFreeSpaceExLookedUp);
    EXPECT_EQ((void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA"),
              (void*)g_state.getDiskFreeSpaceEx);
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);

    // A later call uses the stored address and does not look it up again.
    g_state.getDiskFreeSpaceEx = fakeGetDiskFreeSpaceEx;
    ASSERT_TRUE(queryFreeSpace("C:", &available, &total, &free));
    EXPECT_EQ(1, g_exCalls);
    EXPECT_EQ(0x123456789ull, available);
    EXPECT_EQ(0x2000000000ull, total);
    EXPECT_EQ(0x223456789ull, free);
}

TEST_F(QueryFreeSpace, FallsBackToClustersWhenTheExtendedQueryIsMissingOrFails) {
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters));
    uint64_t expectedTotal = (uint64_t)totalClusters * (sectorsPerCluster * bytesPerSector);

    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "function missing" : "function fails");
        g_state.getDiskFreeSpaceExLookedUp = true;
        g_state.getDiskFreeSpaceEx = missing ? NULL : fakeGetDiskFreeSpaceEx;
        g_exAnswer = FALSE;
        uint64_t available = kUntouched, total = kUntouched, free = kUntouched;
        ASSERT_TRUE(queryFreeSpace("C:", &available, &total, &free));
        EXPECT_EQ(expectedTotal, total);
        EXPECT_EQ(available, free);
        EXPECT_LE(available, total);
        EXPECT_EQ(0u, available % (sectorsPerCluster * bytesPerSector));
    }
}

TEST_F(QueryFreeSpace, TotalFreeIsOptional) {
    for (bool extended : {true, false}) {
        g_state.getDiskFreeSpaceExLookedUp = true;
        g_state.getDiskFreeSpaceEx = extended ? fakeGetDiskFreeSpaceEx : NULL;
        uint64_t available = kUntouched, total = kUntouched;
        EXPECT_TRUE(queryFreeSpace("C:", &available, &total, NULL));
        EXPECT_NE(kUntouched, available);
        EXPECT_NE(kUntouched, total);
    }
}

TEST_F(QueryFreeSpace, FailureLeavesTheOutputsUnchanged) {
    // Q: is not mapped in the test prefix.
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "extended" : "clusters");
        resetSetupState();
        if (!extended) g_state.getDiskFreeSpaceExLookedUp = true;
        uint64_t available = kUntouched, total = kUntouched, free = kUntouched;
        EXPECT_FALSE(queryFreeSpace("Q:", &available, &total, &free));
        EXPECT_EQ(kUntouched, available);
        EXPECT_EQ(kUntouched, total);
        EXPECT_EQ(kUntouched, free);
    }
}

}  // namespace
