// The ZR4 archive container: layout and bounds-checked reading.
//
//   offset 0                 ArchiveHeader (16 bytes)
//   offset 16                data area: the stored bytes of each member in
//                            directory order, each member starting at a
//                            multiple of 16, gaps zero-filled
//   directoryOffset          entryCount ArchiveEntry records (32 bytes each);
//                            when the header's flag bit 0 is set, the bytes
//                            from here to the end of the archive are one
//                            compressed stream that decodes to them
//
// All numbers are unsigned 32-bit little-endian. Member offsets are not
// stored: they follow from the directory (16, then each storedSize raised
// to a multiple of 16).
//
// In memory the directory of an open archive is one block of
// 16 + 32 * entryCount bytes: a copy of the header followed by the decoded
// entries. The functions here work on plain byte ranges and refuse any
// header, directory or member that reaches outside the archive or the
// block; the platform reader builds on them. No platform headers.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr size_t kArchiveHeaderSize = 16;
constexpr size_t kArchiveEntrySize = 32;
constexpr size_t kArchiveMemberAlignment = 16;
constexpr size_t kArchiveNameFieldSize = 15;
constexpr size_t kArchiveNameMaxLength = 14;        // the field keeps its zero byte
constexpr uint32_t kArchiveDirectoryCompressed = 1; // ArchiveHeader::flags bit 0
constexpr uint8_t kArchiveMemberCompressed = 2;     // ArchiveEntry::flags bit 1
extern const char kArchiveMagic[4];                 // "ZR4" and a zero byte

// A Windows FILETIME: 100-nanosecond units since 1 January 1601 UTC, low
// half first. Same layout as the platform's FILETIME.
struct ArchiveFileTime {
    uint32_t lowDateTime;
    uint32_t highDateTime;
};

struct ArchiveHeader {
    char magic[4];
    uint32_t flags;
    uint32_t directoryOffset;
    uint32_t entryCount;
};

struct ArchiveEntry {
    char name[kArchiveNameFieldSize]; // zero-terminated within the field
    uint8_t flags;
    ArchiveFileTime fileTime;
    uint32_t unpackedSize;
    uint32_t storedSize;
};

static_assert(sizeof(ArchiveHeader) == kArchiveHeaderSize, "header layout");
static_assert(sizeof(ArchiveEntry) == kArchiveEntrySize, "entry layout");

// Field-by-field conversion between the little-endian records and the
// structures, independent of the host's byte order.
ArchiveHeader loadArchiveHeader(const uint8_t* bytes);
void storeArchiveHeader(const ArchiveHeader& header, uint8_t* bytes);
ArchiveEntry loadArchiveEntry(const uint8_t* bytes);
void storeArchiveEntry(const ArchiveEntry& entry, uint8_t* bytes);

// storedSize raised to the next multiple of 16, in 64 bits so that it
// cannot wrap.
uint64_t alignedMemberSize(uint32_t storedSize);

// Reads the 16 header bytes of an archive of archiveSize bytes and checks
// them: the magic, and that the directory lies inside the archive (a plain
// one of 32 * entryCount bytes from directoryOffset; a compressed one as a
// non-empty stream from directoryOffset to the end that could decode to
// that size), that directoryOffset is not inside the header, and that the
// directory block size fits in 32 bits. header may be null.
bool validateArchiveHeader(const uint8_t* headerBytes, size_t archiveSize, ArchiveHeader* header);

// Size of the in-memory directory block for a validated header.
size_t archiveDirectoryBlockSize(const ArchiveHeader& header);

// Fills a directory block (blockSize must be archiveDirectoryBlockSize) from
// the directory bytes of a validated header: directoryBytes are the
// directoryLength bytes found at directoryOffset (for a compressed
// directory, all of them up to the end of the archive). A plain directory is
// copied; a compressed one must decode to exactly 32 * entryCount bytes.
bool decodeArchiveDirectory(const ArchiveHeader& header, const uint8_t* directoryBytes, size_t directoryLength,
                            uint8_t* block, size_t blockSize);

// Both steps above for an archive held whole in memory.
bool readArchiveDirectory(const uint8_t* archive, size_t archiveSize, uint8_t* block, size_t blockSize);

// Number of entries of a directory block, or false when the block is too
// small for the header copy and the entries it announces.
bool archiveDirectoryEntryCount(const uint8_t* block, size_t blockSize, uint32_t* entryCount);

// Name comparison for member lookup: true when the entry's name and the
// requested name are equal. The platform reader compares without regard to
// case by the user's locale.
using ArchiveNameEquals = bool (*)(const char* entryName, const char* requestedName);

struct ArchiveMember {
    uint32_t index;     // in directory order
    uint32_t offset;    // of the stored bytes, from the start of the archive
    ArchiveEntry entry; // name always zero-terminated
};

enum class MemberLookup {
    found,
    notFound,
    damaged, // the block, or a member on the way, reaches outside the archive
};

// Walks the entries of a directory block in order with a running data
// offset starting at 16 and stops at the first entry whose name equals
// name. A found member's stored bytes lie inside the archive (archiveSize
// bytes); a plain member has storedSize equal to unpackedSize, and a
// compressed one an unpackedSize that its stored length can reach. An
// entry on the way whose name has no zero byte in its field makes the
// directory damaged.
MemberLookup findArchiveMember(const uint8_t* block, size_t blockSize, size_t archiveSize, const char* name,
                               ArchiveNameEquals equals, ArchiveMember* member);

// The member at a directory index, with the same checks; notFound when
// index is not below entryCount.
MemberLookup archiveMemberAt(const uint8_t* block, size_t blockSize, size_t archiveSize, uint32_t index,
                             ArchiveMember* member);

inline bool archiveMemberIsCompressed(const ArchiveEntry& entry) {
    return (entry.flags & kArchiveMemberCompressed) != 0;
}

// Writes the content of a member found by findArchiveMember in the same
// archive into output, which must hold unpackedSize bytes: copies a plain
// member, decodes a compressed one, which must give exactly unpackedSize
// bytes.
bool readArchiveMember(const uint8_t* archive, size_t archiveSize, const ArchiveMember& member, uint8_t* output,
                       size_t outputCapacity);
