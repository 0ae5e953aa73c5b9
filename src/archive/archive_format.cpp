#include "archive/archive_format.h"

#include <string.h>

#include "archive/stream_decoder.h"
#include "archive/little_endian.h"

const char kArchiveMagic[4] = {'Z', 'R', '4', '\0'};

namespace {

// Offsets of the fields inside the records.
constexpr size_t kHeaderFlagsAt = 4;
constexpr size_t kHeaderDirectoryOffsetAt = 8;
constexpr size_t kHeaderEntryCountAt = 12;
constexpr size_t kEntryFlagsAt = 15;
constexpr size_t kEntryTimeLowAt = 16;
constexpr size_t kEntryTimeHighAt = 20;
constexpr size_t kEntryUnpackedSizeAt = 24;
constexpr size_t kEntryStoredSizeAt = 28;

constexpr uint64_t kLargest32 = 0xFFFFFFFFu;

uint64_t directorySize(const ArchiveHeader& header) {
    return uint64_t(header.entryCount) * kArchiveEntrySize;
}

bool nameIsTerminated(const ArchiveEntry& entry) {
    return memchr(entry.name, '\0', kArchiveNameFieldSize) != NULL;
}

// Whether a member's recorded sizes are consistent: a plain member is its
// content; a compressed one cannot expand beyond what any stream of its
// stored length can produce.
bool memberSizesPlausible(const ArchiveEntry& entry) {
    if (!archiveMemberIsCompressed(entry)) return entry.storedSize == entry.unpackedSize;
    return uint64_t(entry.unpackedSize) <= uint64_t(entry.storedSize) * kMaxExpansion;
}

bool memberInside(const ArchiveMember& member, size_t archiveSize) {
    return uint64_t(member.offset) + member.entry.storedSize <= archiveSize;
}

} // namespace

ArchiveHeader loadArchiveHeader(const uint8_t* bytes) {
    ArchiveHeader header;
    memcpy(header.magic, bytes, sizeof header.magic);
    header.flags = loadLittle32(bytes + kHeaderFlagsAt);
    header.directoryOffset = loadLittle32(bytes + kHeaderDirectoryOffsetAt);
    header.entryCount = loadLittle32(bytes + kHeaderEntryCountAt);
    return header;
}

void storeArchiveHeader(const ArchiveHeader& header, uint8_t* bytes) {
    memcpy(bytes, header.magic, sizeof header.magic);
    storeLittle32(header.flags, bytes + kHeaderFlagsAt);
    storeLittle32(header.directoryOffset, bytes + kHeaderDirectoryOffsetAt);
    storeLittle32(header.entryCount, bytes + kHeaderEntryCountAt);
}

ArchiveEntry loadArchiveEntry(const uint8_t* bytes) {
    ArchiveEntry entry;
    memcpy(entry.name, bytes, kArchiveNameFieldSize);
    entry.flags = bytes[kEntryFlagsAt];
    entry.fileTime.lowDateTime = loadLittle32(bytes + kEntryTimeLowAt);
    entry.fileTime.highDateTime = loadLittle32(bytes + kEntryTimeHighAt);
    entry.unpackedSize = loadLittle32(bytes + kEntryUnpackedSizeAt);
    entry.storedSize = loadLittle32(bytes + kEntryStoredSizeAt);
    return entry;
}

void storeArchiveEntry(const ArchiveEntry& entry, uint8_t* bytes) {
    memcpy(bytes, entry.name, kArchiveNameFieldSize);
    bytes[kEntryFlagsAt] = entry.flags;
    storeLittle32(entry.fileTime.lowDateTime, bytes + kEntryTimeLowAt);
    storeLittle32(entry.fileTime.highDateTime, bytes + kEntryTimeHighAt);
    storeLittle32(entry.unpackedSize, bytes + kEntryUnpackedSizeAt);
    storeLittle32(entry.storedSize, bytes + kEntryStoredSizeAt);
}

uint64_t alignedMemberSize(uint32_t storedSize) {
    return (uint64_t(storedSize) + kArchiveMemberAlignment - 1) & ~uint64_t(kArchiveMemberAlignment - 1);
}

bool validateArchiveHeader(const uint8_t* headerBytes, size_t archiveSize, ArchiveHeader* headerOut) {
    if (archiveSize < kArchiveHeaderSize) return false;
    ArchiveHeader header = loadArchiveHeader(headerBytes);
    if (memcmp(header.magic, kArchiveMagic, sizeof kArchiveMagic) != 0) return false;
    if (header.directoryOffset < kArchiveHeaderSize || header.directoryOffset > archiveSize) return false;
    // The block is allocated with a 32-bit size on the target.
    if (kArchiveHeaderSize + directorySize(header) > kLargest32) return false;

    uint64_t available = uint64_t(archiveSize) - header.directoryOffset;
    if (header.flags & kArchiveDirectoryCompressed) {
        if (available == 0 || directorySize(header) > available * kMaxExpansion) return false;
    } else if (directorySize(header) > available) {
        return false;
    }
    if (headerOut) *headerOut = header;
    return true;
}

size_t archiveDirectoryBlockSize(const ArchiveHeader& header) {
    return size_t(kArchiveHeaderSize + directorySize(header));
}

bool decodeArchiveDirectory(const ArchiveHeader& header, const uint8_t* directoryBytes, size_t directoryLength,
                            uint8_t* block, size_t blockSize) {
    if (blockSize != archiveDirectoryBlockSize(header)) return false;
    size_t entriesSize = blockSize - kArchiveHeaderSize;
    uint8_t* entries = block + kArchiveHeaderSize;
    if (header.flags & kArchiveDirectoryCompressed) {
        DecodeResult decoded;
        if (!decompressBlock(entries, entriesSize, directoryBytes, directoryLength, &decoded) ||
            decoded.produced != entriesSize)
            return false;
    } else {
        if (directoryLength < entriesSize) return false;
        if (entriesSize > 0) memcpy(entries, directoryBytes, entriesSize);
    }
    storeArchiveHeader(header, block);
    return true;
}

bool readArchiveDirectory(const uint8_t* archive, size_t archiveSize, uint8_t* block, size_t blockSize) {
    ArchiveHeader header;
    if (!validateArchiveHeader(archive, archiveSize, &header)) return false;
    return decodeArchiveDirectory(header, archive + header.directoryOffset, archiveSize - header.directoryOffset, block,
                                  blockSize);
}

bool archiveDirectoryEntryCount(const uint8_t* block, size_t blockSize, uint32_t* entryCount) {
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
MemberLookup walkToMember(const uint8_t* block, size_t blockSize, size_t archiveSize, Wanted wanted,
                          ArchiveMember* member) {
    uint32_t entryCount;
    if (!archiveDirectoryEntryCount(block, blockSize, &entryCount)) return MemberLookup::damaged;

    // 64 bits: entryCount steps of at most 2^32 + 15 cannot wrap it.
    uint64_t offset = kArchiveHeaderSize;
    for (uint32_t i = 0; i < entryCount; ++i) {
        ArchiveEntry entry = loadArchiveEntry(block + kArchiveHeaderSize + size_t(i) * kArchiveEntrySize);
        if (!nameIsTerminated(entry)) return MemberLookup::damaged;
        if (wanted(i, entry)) {
            if (offset + entry.storedSize > archiveSize || offset > kLargest32 || !memberSizesPlausible(entry))
                return MemberLookup::damaged;
            member->index = i;
            member->offset = uint32_t(offset);
            member->entry = entry;
            return MemberLookup::found;
        }
        offset += alignedMemberSize(entry.storedSize);
    }
    return MemberLookup::notFound;
}

} // namespace

MemberLookup findArchiveMember(const uint8_t* block, size_t blockSize, size_t archiveSize, const char* name,
                               ArchiveNameEquals equals, ArchiveMember* member) {
    return walkToMember(
        block, blockSize, archiveSize, [&](uint32_t, const ArchiveEntry& entry) { return equals(entry.name, name); },
        member);
}

MemberLookup archiveMemberAt(const uint8_t* block, size_t blockSize, size_t archiveSize, uint32_t index,
                             ArchiveMember* member) {
    return walkToMember(
        block, blockSize, archiveSize, [&](uint32_t i, const ArchiveEntry&) { return i == index; }, member);
}

bool readArchiveMember(const uint8_t* archive, size_t archiveSize, const ArchiveMember& member, uint8_t* output,
                       size_t outputCapacity) {
    const ArchiveEntry& entry = member.entry;
    if (!memberInside(member, archiveSize) || !memberSizesPlausible(entry) || outputCapacity < entry.unpackedSize)
        return false;
    const uint8_t* stored = archive + member.offset;
    if (!archiveMemberIsCompressed(entry)) {
        if (entry.unpackedSize > 0) memcpy(output, stored, entry.unpackedSize);
        return true;
    }
    DecodeResult decoded;
    return decompressBlock(output, entry.unpackedSize, stored, entry.storedSize, &decoded) &&
           decoded.produced == entry.unpackedSize;
}
