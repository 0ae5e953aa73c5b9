// Taking the LinkInfo block out of a saved link: the shell of a system of
// another code page reads its ANSI target in its own code page and finds
// nothing there, while without it the target comes from the item list.
#include "install/shell_link_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A link of the header, an item list of idList bytes (none: no list), a
// LinkInfo of infoBytes after its 4-byte size field, and a tail.
std::string linkBytes(uint32_t flags, const std::string& idList, const std::string& infoBytes, const std::string& tail,
                      uint32_t infoSizeField = 0) {
    std::string link(0x4C, '\0');
    link[0] = 0x4C;
    for (int i = 0; i < 4; ++i) link[0x14 + i] = (char)(flags >> (8 * i));
    if (flags & kLinkHasTargetIdList) link += std::string{(char)idList.size(), '\0'} + idList;
    if (flags & kLinkHasLinkInfo) {
        uint32_t size = infoSizeField != 0 ? infoSizeField : (uint32_t)infoBytes.size() + 4;
        for (int i = 0; i < 4; ++i) link += (char)(size >> (8 * i));
        link += infoBytes;
    }
    return link + tail;
}

std::string removedFrom(std::string link) {
    size_t size = removeLinkInfo((uint8_t*)&link[0], link.size());
    EXPECT_LE(size, link.size());
    return link.substr(0, size);
}

const uint32_t kUnicode = 0x80;

TEST(RemoveLinkInfo, TakesOutTheBlockAndMarksTheLinkWhereverTheItemListEnds) {
    const std::string tail = "\x05\x00G\x00A\x00M\x00E\x00.\x00";
    for (const std::string& idList : {std::string("\x14\x00\x1f\x50ITEMLIST", 14), std::string()}) {
        SCOPED_TRACE(idList.size());
        uint32_t list = idList.empty() ? 0u : (uint32_t)kLinkHasTargetIdList;
        std::string saved = linkBytes(list | kLinkHasLinkInfo | kUnicode, idList, "C:\\\x83\x5c\\GAME.EXE", tail);
        EXPECT_EQ(linkBytes(list | kLinkForceNoLinkInfo | kUnicode, idList, "", tail), removedFrom(saved));
    }
}

TEST(RemoveLinkInfo, LeavesALinkWithoutTheBlockOrWithPartsOutsideItAsItIs) {
    const std::string idList("\x14\x00\x1f\x50ITEMLIST", 14);
    struct Case {
        const char* name;
        std::string link;
    } cases[] = {
        {"no LinkInfo", linkBytes(kLinkHasTargetIdList | kUnicode, idList, "", "tail")},
        {"LinkInfo past the end", linkBytes(kLinkHasTargetIdList | kLinkHasLinkInfo, idList, "info", "", 200)},
        {"LinkInfo size below its own field", linkBytes(kLinkHasLinkInfo, "", "info", "tail", 3)},
        {"item list past the end",
         linkBytes(kLinkHasTargetIdList | kLinkHasLinkInfo, idList, "info", "").substr(0, 0x50)},
        {"LinkInfo size cut", linkBytes(kLinkHasLinkInfo, "", "info", "").substr(0, 0x4E)},
        {"header cut", linkBytes(kLinkHasLinkInfo, "", "info", "").substr(0, 0x20)},
        {"not a link", std::string(0x60, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.link, removedFrom(c.link));
    }
}

} // namespace
