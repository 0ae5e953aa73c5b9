// Arbitrary bytes as an archive in memory: open it, then look up and read
// every member as the platform reader would. Every block is exactly as
// large as the sizes the archive states, so AddressSanitizer sees any
// access outside the archive, the directory block or a member's output.
#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <vector>

#include "archive/archive_format.h"

namespace {

bool equalIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ArchiveHeader header;
    if (!validateArchiveHeader(data, size, &header)) return 0;
    std::vector<uint8_t> block(archiveDirectoryBlockSize(header));
    if (!readArchiveDirectory(data, size, block.data(), block.size())) return 0;
    block.shrink_to_fit();

    uint32_t entryCount = 0;
    if (!archiveDirectoryEntryCount(block.data(), block.size(), &entryCount) || entryCount != header.entryCount)
        abort();

    for (uint32_t i = 0; i < entryCount && i < 64; ++i) {
        ArchiveMember member;
        if (archiveMemberAt(block.data(), block.size(), size, i, &member) != MemberLookup::found) continue;
        if (uint64_t(member.offset) + member.entry.storedSize > size) abort();

        // Lookup by name stops at this member or an earlier one of equal
        // name (which may itself be damaged).
        ArchiveMember byName;
        MemberLookup lookup =
            findArchiveMember(block.data(), block.size(), size, member.entry.name, equalIgnoringAsciiCase, &byName);
        if (lookup == MemberLookup::notFound || (lookup == MemberLookup::found && byName.index > i)) abort();

        std::vector<uint8_t> content(member.entry.unpackedSize);
        readArchiveMember(data, size, member, content.data(), content.size());
    }
    return 0;
}
