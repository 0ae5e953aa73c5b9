/*
 * Reads program files held in memory, checking each range against its buffer before loading
 * numbers from it. readPeLayout turns the headers into offsets. findPeResource starts from that
 * layout, maps the resource tree's address to a file offset with fileOffsetOf, and descends
 * through type, name and language with Lookup, whose offsets count from the tree's start.
 * findSigningCertificates stands apart: it takes the certificate table alone and steps through its
 * DER elements. The caller owns the buffers, and results are offsets into them.
 */
#include "check/pe_file.h"

#include "archive/little_endian.h"

#include <algorithm>
#include <ctype.h>
#include <vector>

namespace {

constexpr size_t kDosHeaderSize = 0x40;
constexpr size_t kNewHeaderOffsetField = 0x3C;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSymbolSize = 18;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kCertificateDirectoryIndex = 4;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kDataEntrySize = 16;
constexpr uint32_t kHighBit = 0x80000000u;

// A byte range of the file that every read is checked against.
struct Bytes {
    const uint8_t* data;
    size_t size;

    // Subtracting instead of adding at and length keeps huge values from wrapping round to a small
    // sum. With size 100, a read of 8 at 96 fails because 8 exceeds the 4 bytes left. An empty
    // range at the very end is held.
    bool holds(size_t at, size_t length) const { return at <= size && length <= size - at; }
    // The loads check nothing themselves, so a caller must have the range confirmed by holds
    // first.
    uint16_t u16(size_t at) const { return loadLittle16(data + at); }
    uint32_t u32(size_t at) const { return loadLittle32(data + at); }
};

// The file offset of [address, address + length) when one section's bytes
// on disk hold all of it.
bool fileOffsetOf(const Bytes& file, const std::vector<PeSection>& sections, uint32_t address, uint32_t length,
                  size_t* offset) {
    // An address keeps its distance from the section's start: with a section at address 0x1000 and
    // disk offset 0x400, address 0x1010 becomes offset 0x410.
    for (const PeSection& section : sections) {
        if (address < section.address) continue;
        uint64_t into = uint64_t(address) - section.address;
        // Bytes on disk past the section's size in memory are not loaded.
        uint32_t extent = section.virtualSize != 0 ? section.virtualSize : section.rawSize;
        // The smaller of the two sizes counts, since memory beyond the bytes on disk has no file
        // offset. The sum is made in 64 bits, so a large length cannot wrap.
        if (into + length > std::min(extent, section.rawSize)) continue;
        uint64_t at = uint64_t(section.rawOffset) + into;
        // Once a section covers the range, a disk offset outside the file fails the whole lookup;
        // later sections are not tried.
        if (at > file.size || length > file.size - at) return false;
        *offset = size_t(at);
        return true;
    }
    return false;
}

struct Lookup {
    Bytes tree; // the resource tree; its offsets count from its start
    std::string* reason;

    // Stores the reason and returns damaged, so that a check can report and leave in one
    // statement.
    PeResourceLookup fail(const std::string& why) const {
        *reason = why;
        return PeResourceLookup::damaged;
    }

    // The entry of directory `at` whose name is key; *entryField gets its
    // second word.
    PeResourceLookup entryOf(size_t at, const PeResourceKey& key, uint32_t* entryField) const {
        if (!tree.holds(at, kDirectoryHeaderSize)) return fail("a resource directory lies outside the resource tree");
        // Entries with text names and entries with numbers are counted separately but stand in one
        // run. Both counts are 16-bit, so the byte size computed below stays under 1 MiB and
        // cannot overflow.
        size_t named = tree.u16(at + 12);
        size_t numbered = tree.u16(at + 14);
        size_t entries = at + kDirectoryHeaderSize;
        if (!tree.holds(entries, (named + numbered) * kDirectoryEntrySize))
            return fail("a resource directory's entries reach outside the resource tree");
        for (size_t i = 0; i < named + numbered; ++i) {
            size_t entry = entries + i * kDirectoryEntrySize;
            uint32_t nameField = tree.u32(entry);
            bool match = false;
            // With the high bit set, the remaining bits are the offset of a name: a 16-bit length
            // in characters, then that many 16-bit units with no terminator. Otherwise the word is
            // the number itself.
            if (nameField & kHighBit) {
                size_t text = nameField & ~kHighBit;
                if (!tree.holds(text, 2)) return fail("a resource name lies outside the resource tree");
                size_t length = tree.u16(text);
                if (!tree.holds(text + 2, length * 2)) return fail("a resource name reaches outside the resource tree");
                // A text key matches text names of equal length, unit for unit, and a number key
                // matches numbers, so the text "102" does not find the resource numbered 102.
                match = !key.text.empty() && length == key.text.size();
                for (size_t c = 0; match && c < length; ++c)
                    match = tree.u16(text + 2 + 2 * c) == static_cast<unsigned char>(key.text[c]);
            } else {
                match = key.text.empty() && nameField == key.id;
            }
            if (match) {
                *entryField = tree.u32(entry + 4);
                return PeResourceLookup::found;
            }
        }
        return PeResourceLookup::missing;
    }

    // The first entry of directory `at`, whatever its name.
    PeResourceLookup firstEntryOf(size_t at, uint32_t* entryField) const {
        if (!tree.holds(at, kDirectoryHeaderSize)) return fail("a resource directory lies outside the resource tree");
        size_t count = size_t(tree.u16(at + 12)) + tree.u16(at + 14);
        // An empty directory is well formed, so it counts as missing and not as damage.
        if (count == 0) return PeResourceLookup::missing;
        if (!tree.holds(at + kDirectoryHeaderSize, kDirectoryEntrySize))
            return fail("a resource directory's entries reach outside the resource tree");
        *entryField = tree.u32(at + kDirectoryHeaderSize + 4);
        return PeResourceLookup::found;
    }
};

} // namespace

PeResourceKey peResourceNamed(const std::string& text) {
    PeResourceKey key;
    // toupper is undefined for negative values, which a plain char may hold, hence the cast. An
    // empty text leaves a key that counts as number 0.
    for (char c : text) key.text += char(toupper(static_cast<unsigned char>(c)));
    return key;
}

PeResourceKey peResourceNumbered(uint16_t id) {
    PeResourceKey key;
    key.id = id;
    return key;
}

// Fills a local layout and copies it to *layout at the very end, so a failed read leaves the
// caller's layout untouched. *reason is written on damage, not for notPe.
PeFileRead readPeLayout(const uint8_t* data, size_t fileSize, PeLayout* layout, std::string* reason) {
    const Bytes file{data, fileSize};
    if (!file.holds(0, 2) || file.data[0] != 'M' || file.data[1] != 'Z') return PeFileRead::notPe;
    auto fail = [reason](const std::string& why) {
        *reason = why;
        return PeFileRead::damaged;
    };
    if (!file.holds(0, kDosHeaderSize)) return fail("the DOS header is cut off");

    size_t pe = file.u32(kNewHeaderOffsetField);
    // This one check covers the signature and the whole file header, so the fields read from
    // header below need no check of their own.
    if (!file.holds(pe, 4 + kFileHeaderSize)) return fail("the PE header lies outside the file");
    if (file.data[pe] != 'P' || file.data[pe + 1] != 'E' || file.data[pe + 2] != 0 || file.data[pe + 3] != 0)
        return fail("no PE signature where the DOS header points");
    size_t header = pe + 4;
    size_t sectionCount = file.u16(header + 2);
    size_t optionalSize = file.u16(header + 16);
    size_t optional = header + kFileHeaderSize;
    if (!file.holds(optional, optionalSize) || optionalSize < 2) return fail("the optional header is cut off");

    // The directory count sits 16 bytes later in PE32+, where four stack and heap sizes are 8
    // bytes wide instead of 4. The fields read at 16 and 64 lie at the same place in both formats.
    size_t countField = 0;
    switch (file.u16(optional)) {
    case kPe32Magic: countField = 92; break;
    case kPe32PlusMagic: countField = 108; break;
    default: return fail("the optional header is neither PE32 nor PE32+");
    }
    size_t directories = countField + 4;
    if (optionalSize < directories) return fail("the optional header is cut off");
    size_t directoryCount = file.u32(optional + countField);
    // Dividing the room avoids an overflowing product. A PE32 header of 224 bytes leaves (224 -
    // 96) / 8 = 16 directories.
    if (directoryCount > (optionalSize - directories) / 8)
        return fail("the data directories reach past the optional header");

    PeLayout read;
    read.timestampAt = header + 4;
    read.characteristicsAt = header + 18;
    read.checksumAt = optional + 64;
    read.entryPoint = file.u32(optional + 16);
    if (directoryCount > kResourceDirectoryIndex) {
        read.resourceAddress = file.u32(optional + directories + 8 * kResourceDirectoryIndex);
        read.resourceSize = file.u32(optional + directories + 8 * kResourceDirectoryIndex + 4);
    }
    if (directoryCount > kCertificateDirectoryIndex) {
        read.certificateEntryAt = optional + directories + 8 * kCertificateDirectoryIndex;
        read.certificateOffset = file.u32(read.certificateEntryAt);
        read.certificateSize = file.u32(read.certificateEntryAt + 4);
    }

    // The section table follows the optional header's declared size, not the last directory, as
    // padding may lie between them.
    size_t table = optional + optionalSize;
    if (!file.holds(table, sectionCount * kSectionHeaderSize)) return fail("the section table is cut off");
    read.headersEnd = table + sectionCount * kSectionHeaderSize;
    // Kept in 64 bits because a section's offset plus its size can exceed 32 bits.
    uint64_t sectionsEnd = read.headersEnd;
    for (size_t i = 0; i < sectionCount; ++i) {
        size_t at = table + i * kSectionHeaderSize;
        PeSection section;
        // A name that fills all 8 bytes has no terminator, so the count ends the loop as well.
        for (size_t c = 0; c < 8 && file.data[at + c] != 0; ++c) section.name += char(file.data[at + c]);
        section.virtualSize = file.u32(at + 8);
        section.address = file.u32(at + 12);
        section.rawSize = file.u32(at + 16);
        section.rawOffset = file.u32(at + 20);
        // A section without bytes on disk has no place in the file.
        if (section.rawSize != 0) sectionsEnd = std::max(sectionsEnd, uint64_t(section.rawOffset) + section.rawSize);
        read.sections.push_back(section);
    }
    // What an interrupted copy leaves: the headers promise more than is there.
    if (sectionsEnd > fileSize)
        return fail("the file ends at byte " + std::to_string(fileSize) + ", before its sections do (at byte " +
                    std::to_string(sectionsEnd) + "): it is cut short");
    read.sectionsEnd = size_t(sectionsEnd);
    uint64_t imageEnd = sectionsEnd;
    uint32_t symbols = file.u32(header + 8);
    if (symbols != 0) {
        // The string table directly follows the symbol records: symbols at 20000 with 10 records
        // put it at 20000 + 10 * 18 = 20180.
        uint64_t stringTable = uint64_t(symbols) + uint64_t(file.u32(header + 12)) * kSymbolSize;
        // The string table opens with its own 4-byte length, which must be inside the file before
        // it is read below.
        if (stringTable > fileSize || fileSize - stringTable < 4)
            return fail("the file ends at byte " + std::to_string(fileSize) +
                        ", before its symbol table does (at byte " + std::to_string(stringTable + 4) +
                        " or later): it is cut short");
        imageEnd = std::max(imageEnd, stringTable + file.u32(size_t(stringTable)));
        if (imageEnd > fileSize)
            return fail("the file ends at byte " + std::to_string(fileSize) +
                        ", before its symbols' names do (at byte " + std::to_string(imageEnd) + "): it is cut short");
    }
    read.imageEnd = size_t(imageEnd);
    *layout = read;
    return PeFileRead::read;
}

PeResourceLookup findPeResource(const uint8_t* data, size_t fileSize, const PeResourceKey& type,
                                const PeResourceKey& name, PeResourceSpan* span, std::string* reason) {
    const Bytes file{data, fileSize};
    // Built with an empty tree so that fail is available before the tree has been located; entryOf
    // and firstEntryOf need the real tree set further down.
    Lookup lookup{Bytes{NULL, 0}, reason};
    PeLayout layout;
    switch (readPeLayout(data, fileSize, &layout, reason)) {
    case PeFileRead::notPe: return PeResourceLookup::notPe;
    case PeFileRead::damaged: return PeResourceLookup::damaged;
    case PeFileRead::read: break;
    }
    // Address and size both 0 mean the program has no resource tree, which is no damage.
    if (layout.resourceAddress == 0 && layout.resourceSize == 0) return PeResourceLookup::missing;
    size_t treeOffset = 0;
    if (!fileOffsetOf(file, layout.sections, layout.resourceAddress, layout.resourceSize, &treeOffset))
        return lookup.fail("the resource tree lies outside the file's sections");
    // The tree is bounded by the directory's stated size, so offsets within it cannot reach other
    // bytes of the section.
    lookup.tree = Bytes{file.data + treeOffset, layout.resourceSize};

    uint32_t entry = 0;
    PeResourceLookup result = lookup.entryOf(0, type, &entry);
    if (result != PeResourceLookup::found) return result;
    // The high bit of an entry's second word says that it leads to a directory, and the other bits
    // are its offset in the tree: 0x80000018 is the directory at 0x18. The first two levels must
    // have the bit set, the language level must have it clear.
    if (!(entry & kHighBit)) return lookup.fail("a resource type leads to data instead of a directory of names");
    result = lookup.entryOf(entry & ~kHighBit, name, &entry);
    if (result != PeResourceLookup::found) return result;
    if (!(entry & kHighBit)) return lookup.fail("a resource name leads to data instead of a directory of languages");
    result = lookup.firstEntryOf(entry & ~kHighBit, &entry);
    if (result != PeResourceLookup::found) return result;
    if (entry & kHighBit) return lookup.fail("a resource language leads to a further directory instead of data");
    if (!lookup.tree.holds(entry, kDataEntrySize))
        return lookup.fail("a resource data entry lies outside the resource tree");
    uint32_t dataAddress = lookup.tree.u32(entry);
    uint32_t dataSize = lookup.tree.u32(entry + 4);
    // Unlike the offsets in the tree, a data entry holds an address in memory, so it goes through
    // the section table again and may lie outside the tree.
    if (!fileOffsetOf(file, layout.sections, dataAddress, dataSize, &span->offset))
        return lookup.fail("the resource's data lies outside the file's sections");
    span->size = dataSize;
    return PeResourceLookup::found;
}

namespace {

// One DER element inside [at, end): its tag and where its contents lie.
// Only the definite lengths of DER, up to four bytes long.
bool derElement(const Bytes& bytes, size_t at, size_t end, uint8_t* tag, size_t* contents, size_t* next) {
    if (end > bytes.size || at >= end || end - at < 2) return false;
    *tag = bytes.data[at];
    size_t length = bytes.data[at + 1];
    size_t header = 2;
    // A length byte below 0x80 is the length itself; otherwise its low 7 bits count the length
    // bytes that follow, highest first. 0x82 0x01 0x0A means 266 content bytes after a header of
    // 4.
    if (length & 0x80) {
        size_t count = length & 0x7F;
        // A count of 0 is the indefinite form, which DER does not allow.
        if (count == 0 || count > 4 || end - at - 2 < count) return false;
        length = 0;
        for (size_t i = 0; i < count; ++i) length = (length << 8) | bytes.data[at + 2 + i];
        header += count;
    }
    // The contents must end within the enclosing element, so nested elements cannot reach past
    // their parent.
    if (length > end - at - header) return false;
    *contents = at + header;
    *next = at + header + length;
    return true;
}

constexpr size_t kCertificateEntryHeaderSize = 8;
constexpr uint8_t kDerSequence = 0x30, kDerSet = 0x31, kDerInteger = 0x02, kDerObjectId = 0x06, kDerContextZero = 0xA0;

} // namespace

// The span's offset counts from the start of the table, not of the file. On failure *span is left
// as it was.
bool findSigningCertificates(const uint8_t* data, size_t tableSize, PeResourceSpan* span) {
    const Bytes table{data, tableSize};
    if (!table.holds(0, kCertificateEntryHeaderSize)) return false;
    // The entry's own length bounds it within the table.
    size_t end = std::min<size_t>(tableSize, table.u32(0));
    uint8_t tag = 0;
    size_t contents = 0, next = 0;
    // ContentInfo: its type, then [0] holding SignedData.
    if (!derElement(table, kCertificateEntryHeaderSize, end, &tag, &contents, &next) || tag != kDerSequence)
        return false;
    // Kept aside because each further call overwrites next, while the elements inside ContentInfo
    // still need its end as their bound.
    size_t infoEnd = next;
    if (!derElement(table, contents, infoEnd, &tag, &contents, &next) || tag != kDerObjectId) return false;
    if (!derElement(table, next, infoEnd, &tag, &contents, &next) || tag != kDerContextZero) return false;
    // Starting at contents steps into the [0] element, whereas starting at next, as above, moves
    // on to the following sibling.
    if (!derElement(table, contents, next, &tag, &contents, &next) || tag != kDerSequence) return false;
    // SignedData: version, digest algorithms, content, then [0] certificates.
    size_t at = contents, signedEnd = next;
    // These three are stepped over by tag and length alone, in the order in which SignedData holds
    // them.
    for (uint8_t expected : {kDerInteger, kDerSet, kDerSequence}) {
        if (!derElement(table, at, signedEnd, &tag, &contents, &next) || tag != expected) return false;
        at = next;
    }
    if (!derElement(table, at, signedEnd, &tag, &contents, &next) || tag != kDerContextZero) return false;
    // The span begins at the tag of the [0] element, so it includes that element's own tag and
    // length bytes.
    span->offset = at;
    span->size = next - at;
    return true;
}
