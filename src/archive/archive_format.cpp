#include "archive_format.h"

#include <cstring>

#include "stream_decoder.h"

const char kArchiveMagic[4] = {'Z', 'R', '4', '\0'};

namespace {

// Offsets of the fields inside the records.
constexpr std::size_t kHeaderFlagsAt = 4;
constexpr std::size_t kHeaderDirectoryOffsetAt = 8;
constexpr std::size_t kHeaderEntryCountAt = 12;
constexpr std::size_t kEntryFlagsAt = 15;
constexpr std::size_t kEntryTimeLowAt = 16;
constexpr std::size_t kEntryTimeHighAt = 20;
constexpr std::size_t kEntryUnpackedSizeAt = 24;
constexpr std::size_t kEntryStoredSizeAt = 28;

constexpr std::uint64_t kLargest32 = 0xFFFFFFFFu;

std::uint32_t load32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void store32(std::uint32_t value, std::uint8_t* p) {
    p[0] = std::uint8_t(value);
    p[1] = std::uint8_t(value >> 8);
    p[2] = std::uint8_t(value >> 16);
    p[3] = std::uint8_t(value >> 24);
}

std::uint64_t directorySize(const ArchiveHeader& header) {
    return std::uint64_t(header.entryCount) * kArchiveEntrySize;
}

bool nameIsTerminated(const ArchiveEntry& entry) {
    return std::memchr(entry.name, '\0', kArchiveNameFieldSize) != nullptr;
}

// Whether a member's recorded sizes are consistent: a plain member is its
// content; a compressed one cannot expand beyond what any stream of its
// stored length can produce.
bool memberSizesPlausible(const ArchiveEntry& entry) {
    if (!archiveMemberIsCompressed(entry)) return entry.storedSize == entry.unpackedSize;
    return std::uint64_t(entry.unpackedSize) <= std::uint64_t(entry.storedSize) * kMaxExpansion;
}

bool memberInside(const ArchiveMember& member, std::size_t archiveSize) {
    return std::uint64_t(member.offset) + member.entry.storedSize <= archiveSize;
}

} // namespace

ArchiveHeader loadArchiveHeader(const std::uint8_t* bytes) {
    ArchiveHeader header;
    std::memcpy(header.magic, bytes, sizeof header.magic);
    header.flags = load32(bytes + kHeaderFlagsAt);
    header.directoryOffset = load32(bytes + kHeaderDirectoryOffsetAt);
    header.entryCount = load32(bytes + kHeaderEntryCountAt);
    return header;
}

void storeArchiveHeader(const ArchiveHeader& header, std::uint8_t* bytes) {
    std::memcpy(bytes, header.magic, sizeof header.magic);
    store32(header.flags, bytes + kHeaderFlagsAt);
    store32(header.directoryOffset, bytes + kHeaderDirectoryOffsetAt);
    store32(header.entryCount, bytes + kHeaderEntryCountAt);
}

ArchiveEntry loadArchiveEntry(const std::uint8_t* bytes) {
    ArchiveEntry entry;
    std::memcpy(entry.name, bytes, kArchiveNameFieldSize);
    entry.flags = bytes[kEntryFlagsAt];
    entry.fileTime.lowDateTime = load32(bytes + kEntryTimeLowAt);
    entry.fileTime.highDateTime = load32(bytes + kEntryTimeHighAt);
    entry.unpackedSize = load32(bytes + kEntryUnpackedSizeAt);
    entry.storedSize = load32(bytes + kEntryStoredSizeAt);
    return entry;
}

void storeArchiveEntry(const ArchiveEntry& entry, std::uint8_t* bytes) {
    std::memcpy(bytes, entry.name, kArchiveNameFieldSize);
    bytes[kEntryFlagsAt] = entry.flags;
    store32(entry.fileTime.lowDateTime, bytes + kEntryTimeLowAt);
    store32(entry.fileTime.highDateTime, bytes + kEntryTimeHighAt);
    store32(entry.unpackedSize, bytes + kEntryUnpackedSizeAt);
    store32(entry.storedSize, bytes + kEntryStoredSizeAt);
}

std::uint64_t alignedMemberSize(std::uint32_t storedSize) {
    return (std::uint64_t(storedSize) + kArchiveMemberAlignment - 1) & ~std::uint64_t(kArchiveMemberAlignment - 1);
}

bool validateArchiveHeader(const std::uint8_t* headerBytes, std::size_t archiveSize, ArchiveHeader* headerOut) {
    if (archiveSize < kArchiveHeaderSize) return false;
    ArchiveHeader header = loadArchiveHeader(headerBytes);
    if (std::memcmp(header.magic, kArchiveMagic, sizeof kArchiveMagic) != 0) return false;
    if (header.directoryOffset < kArchiveHeaderSize || header.directoryOffset > archiveSize) return false;
    // The block is allocated with a 32-bit size on the target.
    if (kArchiveHeaderSize + directorySize(header) > kLargest32) return false;

    std::uint64_t available = std::uint64_t(archiveSize) - header.directoryOffset;
    if (header.flags & kArchiveDirectoryCompressed) {
        if (available == 0 || directorySize(header) > available * kMaxExpansion) return false;
    } else if (directorySize(header) > available) {
        return false;
    }
    if (headerOut) *headerOut = header;
    return true;
}

std::size_t archiveDirectoryBlockSize(const ArchiveHeader& header) {
    return std::size_t(kArchiveHeaderSize + directorySize(header));
}

bool decodeArchiveDirectory(const ArchiveHeader& header, const std::uint8_t* directoryBytes,
                            std::size_t directoryLength, std::uint8_t* block, std::size_t blockSize) {
    if (blockSize != archiveDirectoryBlockSize(header)) return false;
    std::size_t entriesSize = blockSize - kArchiveHeaderSize;
    std::uint8_t* entries = block + kArchiveHeaderSize;
    if (header.flags & kArchiveDirectoryCompressed) {
        DecodeResult decoded;
        if (!decompressBlock(entries, entriesSize, directoryBytes, directoryLength, &decoded) ||
            decoded.produced != entriesSize)
            return false;
    } else {
        if (directoryLength < entriesSize) return false;
        if (entriesSize > 0) std::memcpy(entries, directoryBytes, entriesSize);
    }
    storeArchiveHeader(header, block);
    return true;
}

bool readArchiveDirectory(const std::uint8_t* archive, std::size_t archiveSize, std::uint8_t* block,
                          std::size_t blockSize) {
    ArchiveHeader header;
    if (!validateArchiveHeader(archive, archiveSize, &header)) return false;
    return decodeArchiveDirectory(header, archive + header.directoryOffset, archiveSize - header.directoryOffset, block,
                                  blockSize);
}

bool archiveDirectoryEntryCount(const std::uint8_t* block, std::size_t blockSize, std::uint32_t* entryCount) {
    if (blockSize < kArchiveHeaderSize) return false;
    ArchiveHeader header = loadArchiveHeader(block);
    if (kArchiveHeaderSize + directorySize(header) > blockSize) return false;
    *entryCount = header.entryCount;
    return true;
}

namespace {

// Walks the entries of a directory block in order with the running data
// offset, up to the first entry for which wanted(index, entry) holds, and
// checks that member against the archive.
template <typename Wanted>
MemberLookup walkToMember(const std::uint8_t* block, std::size_t blockSize, std::size_t archiveSize, Wanted wanted,
                          ArchiveMember* member) {
    std::uint32_t entryCount;
    if (!archiveDirectoryEntryCount(block, blockSize, &entryCount)) return MemberLookup::damaged;

    // 64 bits: entryCount steps of at most 2^32 + 15 cannot wrap it.
    std::uint64_t offset = kArchiveHeaderSize;
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        ArchiveEntry entry = loadArchiveEntry(block + kArchiveHeaderSize + std::size_t(i) * kArchiveEntrySize);
        if (!nameIsTerminated(entry)) return MemberLookup::damaged;
        if (wanted(i, entry)) {
            if (offset + entry.storedSize > archiveSize || offset > kLargest32 || !memberSizesPlausible(entry))
                return MemberLookup::damaged;
            member->index = i;
            member->offset = std::uint32_t(offset);
            member->entry = entry;
            return MemberLookup::found;
        }
        offset += alignedMemberSize(entry.storedSize);
    }
    return MemberLookup::notFound;
}

} // namespace

MemberLookup findArchiveMember(const std::uint8_t* block, std::size_t blockSize, std::size_t archiveSize,
                               const char* name, ArchiveNameEquals equals, ArchiveMember* member) {
    return walkToMember(
        block, blockSize, archiveSize,
        [&](std::uint32_t, const ArchiveEntry& entry) { return equals(entry.name, name); }, member);
}

MemberLookup archiveMemberAt(const std::uint8_t* block, std::size_t blockSize, std::size_t archiveSize,
                             std::uint32_t index, ArchiveMember* member) {
    return walkToMember(
        block, blockSize, archiveSize, [&](std::uint32_t i, const ArchiveEntry&) { return i == index; }, member);
}

bool readArchiveMember(const std::uint8_t* archive, std::size_t archiveSize, const ArchiveMember& member,
                       std::uint8_t* output, std::size_t outputCapacity) {
    const ArchiveEntry& entry = member.entry;
    if (!memberInside(member, archiveSize) || !memberSizesPlausible(entry) || outputCapacity < entry.unpackedSize)
        return false;
    const std::uint8_t* stored = archive + member.offset;
    if (!archiveMemberIsCompressed(entry)) {
        if (entry.unpackedSize > 0) std::memcpy(output, stored, entry.unpackedSize);
        return true;
    }
    DecodeResult decoded;
    return decompressBlock(output, entry.unpackedSize, stored, entry.storedSize, &decoded) &&
           decoded.produced == entry.unpackedSize;
}
