/*
 * Walks the sizes stored in a link's bytes to find the LinkInfo block and closes the gap over it,
 * writing nothing until every size has been checked.
 */
#include "install/shell_link_bytes.h"

#include <string.h>

enum : size_t { kLinkHeaderSize = 0x4C, kLinkFlagsAt = 0x14 };

static uint32_t readLittle32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static void writeLittle32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(value >> (8 * i));
}

size_t removeLinkInfo(uint8_t* link, size_t size) {
    if (size < kLinkHeaderSize || readLittle32(link) != kLinkHeaderSize) return size;
    uint32_t flags = readLittle32(link + kLinkFlagsAt);
    if (!(flags & kLinkHasLinkInfo)) return size;
    size_t at = kLinkHeaderSize;
    if (flags & kLinkHasTargetIdList) {
        if (size - at < 2) return size;
        size_t idListSize = (size_t)link[at] | ((size_t)link[at + 1] << 8);
        // Subtracting from size, which at never exceeds, cannot wrap.
        if (size - at - 2 < idListSize) return size;
        at += 2 + idListSize;
    }
    if (size - at < 4) return size;
    size_t infoSize = readLittle32(link + at);
    if (infoSize < 4 || size - at < infoSize) return size;
    // With size 200, at 100 and infoSize 40, the 60 bytes from 140 move down to 100 and 160 is
    // returned.
    memmove(link + at, link + at + infoSize, size - at - infoSize);
    writeLittle32(link + kLinkFlagsAt, (flags & ~(uint32_t)kLinkHasLinkInfo) | kLinkForceNoLinkInfo);
    return size - infoSize;
}
