#include "install/copy_progress.h"

uint32_t scaleToProgressRange(uint64_t arrived, uint64_t total) {
    if (total == 0) return 0;
    if (arrived >= total) return kCopyProgressRange;
    // arrived * range must not overflow: sizes beyond 2^50 bytes lose
    // their low bits, which the bar cannot show anyway.
    while (total > UINT64_MAX / kCopyProgressRange) {
        total >>= 1;
        arrived >>= 1;
    }
    // Shifted alike, a part just short of the whole can come out equal to
    // it: the bar is full only once everything has arrived.
    uint32_t position = (uint32_t)(arrived * kCopyProgressRange / total);
    return position < kCopyProgressRange ? position : kCopyProgressRange - 1;
}

uint32_t copyProgressPosition(const CopyProgress& progress, uint64_t arrivedInItem) {
    uint64_t inItem = arrivedInItem < progress.itemSize ? arrivedInItem : progress.itemSize;
    if (progress.typeSize > 0) return scaleToProgressRange(progress.copiedBefore + inItem, progress.typeSize);
    if (progress.itemCount <= 0 || progress.itemIndex < 0) return 0;
    if (progress.itemIndex >= progress.itemCount) return kCopyProgressRange;
    uint64_t share =
        (uint64_t)progress.itemIndex * kCopyProgressRange + scaleToProgressRange(inItem, progress.itemSize);
    return (uint32_t)(share / (uint64_t)progress.itemCount);
}
