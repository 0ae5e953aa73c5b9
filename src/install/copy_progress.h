// How far the copy of a type has come, as a position of the installing
// page's progress bar. No windows.h: the arithmetic is tested on its own.
#pragma once

#include <stdint.h>

// The bar's range: 0 to kCopyProgressRange.
inline constexpr uint32_t kCopyProgressRange = 10000;

struct CopyProgress {
    uint64_t typeSize;     // the type's measured size; 0 when it was not measured
    uint64_t copiedBefore; // bytes of the items already copied, as each was counted before its copy
    uint64_t itemSize;     // bytes of the item being copied, as counted before its copy
    int32_t itemIndex;     // the item being copied, from 0
    int32_t itemCount;     // the type's items
};

// arrived of total as a position in 0..kCopyProgressRange; more arrived
// than total is the full range, a total of 0 gives 0.
uint32_t scaleToProgressRange(uint64_t arrived, uint64_t total);

// The bar's position while arrivedInItem bytes of the current item stand
// at its destination. By bytes against the type's size; a type that was
// not measured (one of several discs) moves by items instead, each item
// taking an equal share, filled by its own counted bytes.
uint32_t copyProgressPosition(const CopyProgress& progress, uint64_t arrivedInItem);
