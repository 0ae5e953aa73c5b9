// Arbitrary bytes as an archive in memory: open it, then look up and read
// every member as the platform reader would. Every block is exactly as
// large as the sizes the archive states, so AddressSanitizer sees any
// access outside the archive, the directory block or a member's output.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive_format.h"

namespace {

bool equalIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ArchiveHeader header;
    if (!validateArchiveHeader(data, size, &header)) return 0;
    std::vector<std::uint8_t> block(archiveDirectoryBlockSize(header));
    if (!readArchiveDirectory(data, size, block.data(), block.size())) return 0;
    block.shrink_to_fit();

    std::uint32_t entryCount = 0;
    if (!archiveDirectoryEntryCount(block.data(), block.size(), &entryCount) || entryCount != header.entryCount)
        std::abort();

    for (std::uint32_t i = 0; i < entryCount && i < 64; ++i) {
        ArchiveMember member;
        if (archiveMemberAt(block.data(), block.size(), size, i, &member) != MemberLookup::found) continue;
        if (std::uint64_t(member.offset) + member.entry.storedSize > size) std::abort();

        // Lookup by name stops at this member or an earlier one of equal
        // name (which may itself be damaged).
        ArchiveMember byName;
        MemberLookup lookup =
            findArchiveMember(block.data(), block.size(), size, member.entry.name, equalIgnoringAsciiCase, &byName);
        if (lookup == MemberLookup::notFound || (lookup == MemberLookup::found && byName.index > i)) std::abort();

        std::vector<std::uint8_t> content(member.entry.unpackedSize);
        readArchiveMember(data, size, member, content.data(), content.size());
    }
    return 0;
}
