// The installing page's bar: bytes that stand at the destination as a
// position of the bar's range.
#include "install/copy_progress.h"

#include <gtest/gtest.h>

namespace {

const uint64_t kGiB = 1ull << 30;

TEST(CopyProgress, ScalesBytesIntoTheRange) {
    struct Case {
        uint64_t arrived, total;
        uint32_t position;
    } cases[] = {
        {0, 100, 0},
        {1, 3, kCopyProgressRange / 3},
        {50, 100, kCopyProgressRange / 2},
        {99, 100, kCopyProgressRange * 99 / 100},
        {100, 100, kCopyProgressRange},
        // More arrived than was measured (an earlier installation's files
        // in the destination): the bar is full, never past it.
        {101, 100, kCopyProgressRange},
        {UINT64_MAX, 1, kCopyProgressRange},
        // Nothing measured: nothing to show.
        {0, 0, 0},
        {5, 0, 0},
        // Sizes beyond 4 GiB, and sizes whose product with the range would
        // overflow 64 bits.
        {3 * kGiB, 12 * kGiB, kCopyProgressRange / 4},
        {UINT64_MAX / 2, UINT64_MAX, kCopyProgressRange / 2 - 1},
        {UINT64_MAX - 1, UINT64_MAX, kCopyProgressRange - 1},
        {1ull << 62, 1ull << 63, kCopyProgressRange / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arrived << " of " << c.total);
        EXPECT_EQ(c.position, scaleToProgressRange(c.arrived, c.total));
    }
}

TEST(CopyProgress, MeasuredTypeMovesByBytesOfEveryItem) {
    // 6 GiB in two items of 4 and 2 GiB.
    CopyProgress progress = {6 * kGiB, 0, 4 * kGiB, 0, 2};
    EXPECT_EQ(0u, copyProgressPosition(progress, 0));
    EXPECT_EQ(kCopyProgressRange / 3, copyProgressPosition(progress, 2 * kGiB));
    // The item cannot bring more than it was counted at.
    EXPECT_EQ(kCopyProgressRange * 2 / 3, copyProgressPosition(progress, 5 * kGiB));
    progress = {6 * kGiB, 4 * kGiB, 2 * kGiB, 1, 2};
    EXPECT_EQ(kCopyProgressRange * 5 / 6, copyProgressPosition(progress, kGiB));
    EXPECT_EQ(kCopyProgressRange, copyProgressPosition(progress, 2 * kGiB));
    // The items counted more than the type was measured at.
    progress = {6 * kGiB, 7 * kGiB, 0, 2, 2};
    EXPECT_EQ(kCopyProgressRange, copyProgressPosition(progress, 0));
}

TEST(CopyProgress, UnmeasuredTypeMovesByItems) {
    struct Case {
        CopyProgress progress;
        uint64_t arrived;
        uint32_t position;
    } cases[] = {
        {{0, 0, 100, 0, 2}, 0, 0},
        {{0, 0, 100, 0, 2}, 50, kCopyProgressRange / 4},
        {{0, 0, 100, 0, 2}, 500, kCopyProgressRange / 2},
        {{0, 100, 8 * kGiB, 1, 2}, 4 * kGiB, kCopyProgressRange * 3 / 4},
        // An item counted at 0 bytes (an empty folder) shows its start.
        {{0, 0, 0, 1, 4}, 0, kCopyProgressRange / 4},
        // After the last item.
        {{0, 300, 0, 3, 3}, 0, kCopyProgressRange},
        {{0, 0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.progress.itemIndex << " of " << c.progress.itemCount << ", "
                                        << c.arrived << " of " << c.progress.itemSize);
        EXPECT_EQ(c.position, copyProgressPosition(c.progress, c.arrived));
    }
}

} // namespace
