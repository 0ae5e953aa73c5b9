#include "common/seams.h"
#include "config/setup_state.h"
#include "install/install.h"
#include "message_box_catcher.h"
#include "resource_ids.h"
#include "wizard_standin.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>

namespace {

// Preset in the outputs, so that one the query never wrote can be told from one it did.
const uint64_t kUntouched = 0xDEADBEEFCAFEF00Dull;

// The fake is called through a plain function address with no context argument, so its call count
// and answers have to be globals.
int g_exCalls;
BOOL g_exAnswer;
uint64_t g_available = 0x123456789ull;

BOOL WINAPI fakeGetDiskFreeSpaceEx(LPCSTR, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free) {
    ++g_exCalls;
    // Fails before writing anything, so values found in the outputs afterwards came from the
    // cluster query.
    if (!g_exAnswer) return FALSE;
    // Beyond 32 bits, so that a narrowing anywhere would show.
    available->QuadPart = g_available;
    total->QuadPart = 0x2000000000ull;
    // Differs from the available bytes only above bit 31: cut to 32 bits, both would read
    // 0x23456789.
    free->QuadPart = 0x223456789ull;
    return TRUE;
}

class QueryFreeSpace : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        g_exCalls = 0;
        g_exAnswer = TRUE;
        g_available = 0x123456789ull;
    }
};

TEST_F(QueryFreeSpace, LooksUpTheExtendedQueryOnceAndKeepsItForTheRun) {
    uint64_t available = kUntouched, total = kUntouched, free = kUntouched;
    ASSERT_TRUE(queryFreeSpace("C:", &available, &total, &free));
    EXPECT_TRUE(g_seams.getDiskFreeSpaceExLookedUp);
    EXPECT_EQ((void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA"),
              (void*)g_seams.getDiskFreeSpaceEx);
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);

    // A later call uses the stored address and does not look it up again.
    g_seams.getDiskFreeSpaceEx = fakeGetDiskFreeSpaceEx;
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
        g_seams.getDiskFreeSpaceExLookedUp = true;
        g_seams.getDiskFreeSpaceEx = missing ? NULL : fakeGetDiskFreeSpaceEx;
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
        g_seams.getDiskFreeSpaceExLookedUp = true;
        g_seams.getDiskFreeSpaceEx = extended ? fakeGetDiskFreeSpaceEx : NULL;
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
        if (!extended) g_seams.getDiskFreeSpaceExLookedUp = true;
        uint64_t available = kUntouched, total = kUntouched, free = kUntouched;
        EXPECT_FALSE(queryFreeSpace("Q:", &available, &total, &free));
        EXPECT_EQ(kUntouched, available);
        EXPECT_EQ(kUntouched, total);
        EXPECT_EQ(kUntouched, free);
    }
}

// The install step's space check against the free space the query reports:
// a window with the wizard's controls stands in for the wizard.
class SpaceCheck : public QueryFreeSpace {
  protected:
    void SetUp() override {
        QueryFreeSpace::SetUp();
        g_seams.getDiskFreeSpaceExLookedUp = true;
        g_seams.getDiskFreeSpaceEx = fakeGetDiskFreeSpaceEx;
        strcpy(g_state.setupCaption, "space test");
        strcpy(g_state.sourceRoot, "C:\\");
        strcpy(g_state.config.CompanyName, "SpaceMaker");
        strcpy(g_state.config.GameDir, "SpaceGame");
        g_state.config.InstallSelects = 1;
        g_state.selectedType = 0;
        // An item whose source path cannot be composed: an install step
        // that got past the check fails at once at its first copy.
        memset(g_state.config.installTypes[0].items[0].path, 'x', kPathSize - 1);
        standIn_.reset(new WizardStandIn("C:\\"));
        wizard = standIn_->window;
        ASSERT_NE(nullptr, wizard);
        g_state.mainWindow = wizard;
    }
    void TearDown() override { standIn_.reset(); }
    std::string infoText() { return standIn_->infoText(); }
    std::unique_ptr<WizardStandIn> standIn_;
    HWND wizard = NULL;
};

TEST_F(SpaceCheck, FreeSpaceEqualToTheTypeSizeIsEnoughAndOneByteLessIsNot) {
    const uint64_t size = 0x1234567890ull;
    g_state.config.installTypes[0].size = size;
    {
        // One byte short of 0x1234567890: the step must stop with the message in the info control
        // and no box.
        g_available = size - 1;
        MessageBoxCatcher catcher;
        runInstallStep(wizard);
        EXPECT_EQ("ディスク容量が足りません", infoText());
        EXPECT_TRUE(catcher.boxes().empty());
    }
    g_available = size;
    MessageBoxCatcher catcher;
    runInstallStep(wizard);
    // The failed copy's box proves that the step got past the space check when the two sizes are
    // equal.
    auto boxes = catcher.boxes(1);
    ASSERT_EQ(1u, boxes.size()) << "stopped at: " << infoText();
    EXPECT_NE(std::string::npos, boxes[0].text.find("のコピーに失敗しました")) << boxes[0].text;
}

} // namespace
