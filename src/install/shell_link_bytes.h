// The bytes of a saved shell link (.lnk): a header of 0x4C bytes whose
// LinkFlags (at 0x14) say which parts follow, then the item list of the
// target (a 16-bit size and the list) and the LinkInfo block (a 32-bit size
// that counts itself), then the texts and the extra data.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    kLinkHasTargetIdList = 0x00000001,
    kLinkHasLinkInfo = 0x00000002,
    kLinkForceNoLinkInfo = 0x00000100,
};

// Takes the LinkInfo block out of the link in place and marks it
// ForceNoLinkInfo; returns the link's new size. A link without the block,
// or one whose parts do not lie within size, is left as it is.
size_t removeLinkInfo(uint8_t* link, size_t size);
