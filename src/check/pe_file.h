// Reading a Windows program file (PE32 or PE32+) as it lies on disk, as
// bytes that nobody vouches for: the disc checker reads the disc's own
// SETUP.EXE and the game definition this way, and the build machine's
// zr4tool the update archive of a built SETUP.EXE (resource UPDATE 102).
//
//   DOS header ("MZ", e_lfanew at 0x3C) -> "PE\0\0" -> file header ->
//   optional header (data directory 2: the resource tree, 4: the
//   certificate table) -> section table (to turn addresses into file
//   offsets) -> resource tree of three levels: type, name, language ->
//   data entry (address and size).
//
// Every record is read within the file and within the resource tree's own
// extent; a record that reaches outside makes the file damaged, and a file
// whose sections reach past its end is cut short. The tree is walked its
// three levels down and no further, so an entry that leads back up ends
// the walk. The first language of a name is taken, the only one the build
// writes. No platform headers.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

struct PeSection {
    std::string name; // up to 8 bytes, without the padding
    uint32_t address = 0;
    uint32_t virtualSize = 0;
    uint32_t rawSize = 0;
    uint32_t rawOffset = 0;
};

// Where a program file's parts lie, as offsets in the file.
struct PeLayout {
    size_t timestampAt = 0;       // the file header's time of the link
    size_t characteristicsAt = 0; // the file header's Characteristics
    size_t checksumAt = 0;        // the optional header's checksum
    size_t headersEnd = 0;        // the end of the section table
    size_t sectionsEnd = 0;       // the end of the last section's bytes on disk (at least headersEnd)
    // The end of the sections and of the symbol table that the linker may
    // put after them (with its string table, which holds long section
    // names): where whatever is appended to the program begins.
    size_t imageEnd = 0;
    uint32_t entryPoint = 0; // an address in memory
    uint32_t resourceAddress = 0, resourceSize = 0;
    // Data directory 4, whose address is a file offset: the signature.
    // certificateEntryAt is 0 when the file has no such directory.
    size_t certificateEntryAt = 0;
    uint32_t certificateOffset = 0, certificateSize = 0;
    std::vector<PeSection> sections;
};

enum class PeFileRead {
    read,
    notPe,   // not a program file: it does not start with the DOS header
    damaged, // a program file whose headers are broken, or that is cut short
};

// The headers and the section table. On `damaged`, *reason says what is
// broken.
PeFileRead readPeLayout(const uint8_t* file, size_t fileSize, PeLayout* layout, std::string* reason);

// A resource type or name as the resource compiler keeps it: a number, or
// a text (kept in upper case, which is how the lookup compares it).
struct PeResourceKey {
    std::string text; // empty: the number counts
    uint16_t id = 0;
};

PeResourceKey peResourceNamed(const std::string& text);
PeResourceKey peResourceNumbered(uint16_t id);

enum class PeResourceLookup {
    found,
    notPe,   // not a program file: it does not start with the DOS header
    damaged, // a program file whose headers or resource tree are broken, or that is cut short
    missing, // a sound program file without that resource
};

struct PeResourceSpan {
    size_t offset = 0; // in the file
    size_t size = 0;
};

// Looks up type/name. On `damaged`, *reason says which record is broken.
// A found span lies inside the file.
PeResourceLookup findPeResource(const uint8_t* file, size_t fileSize, const PeResourceKey& type,
                                const PeResourceKey& name, PeResourceSpan* span, std::string* reason);

// The certificates of a signature: in the certificate table (data
// directory 4) the entry's length, revision and type come first, then the
// PKCS #7 SignedData, whose [0] set holds the signer's certificates. Two
// signatures with the same set are made with the same certificate. False
// when the table holds no such set; a found span lies inside the table.
bool findSigningCertificates(const uint8_t* table, size_t tableSize, PeResourceSpan* span);
