// Finding a resource in a program file: the lookup zr4tool uses to read the
// update archive of a built SETUP.EXE. The images are made here, laid out
// as the linker lays them out, so that each header and each record of the
// resource tree can be broken on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "check/pe_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = std::uint8_t(value);
    bytes[at + 1] = std::uint8_t(value >> 8);
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
}

struct Resource {
    PeResourceKey type, name;
    Bytes data;
};

constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::uint32_t kResourceSectionAddress = 0x3000;
constexpr std::size_t kResourceSectionOffset = 0x400;

// Where the records of a made image lie, for the tests that break them.
struct Image {
    Bytes bytes;
    std::size_t fileHeader = 0; // after "PE\0\0"
    std::size_t optionalHeader = 0;
    std::size_t directoryCount = 0; // NumberOfRvaAndSizes
    std::size_t resourceDirectory = 0;
    std::size_t resourceSection = 0; // its section header
    std::size_t tree = kResourceSectionOffset;
    // In the tree, for the first resource:
    std::size_t typeEntry = 0, nameDirectory = 0, nameEntry = 0, languageDirectory = 0, languageEntry = 0,
                dataEntry = 0, typeText = 0;
};

// A resource tree with a type directory per resource (the types differ),
// named types first, as the resource compiler sorts them.
Bytes resourceTree(const std::vector<Resource>& resources, Image* image) {
    std::size_t count = resources.size();
    std::size_t named = 0;
    for (const Resource& r : resources) named += r.type.text.empty() ? 0 : 1;
    std::size_t at = 16 + 8 * count;
    std::vector<std::size_t> nameDirs, languageDirs, dataEntries, typeTexts(count), nameTexts(count);
    for (std::size_t i = 0; i < count; ++i) {
        nameDirs.push_back(at);
        languageDirs.push_back(at + 24);
        dataEntries.push_back(at + 48);
        at += 64;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!resources[i].type.text.empty()) {
            typeTexts[i] = at;
            at += 2 + 2 * resources[i].type.text.size();
        }
        if (!resources[i].name.text.empty()) {
            nameTexts[i] = at;
            at += 2 + 2 * resources[i].name.text.size();
        }
    }
    at = (at + 15) & ~std::size_t(15);
    std::vector<std::size_t> data;
    for (const Resource& r : resources) {
        data.push_back(at);
        at += (r.data.size() + 15) & ~std::size_t(15);
    }
    Bytes tree(at);
    auto keyField = [&](const PeResourceKey& key, std::size_t text) {
        return key.text.empty() ? std::uint32_t(key.id) : std::uint32_t(kHighBit | text);
    };
    auto putText = [&](const std::string& text, std::size_t where) {
        put16(tree, where, std::uint16_t(text.size()));
        for (std::size_t c = 0; c < text.size(); ++c) put16(tree, where + 2 + 2 * c, std::uint8_t(text[c]));
    };
    put16(tree, 12, std::uint16_t(named));
    put16(tree, 14, std::uint16_t(count - named));
    for (std::size_t i = 0; i < count; ++i) {
        const Resource& r = resources[i];
        put32(tree, 16 + 8 * i, keyField(r.type, typeTexts[i]));
        put32(tree, 16 + 8 * i + 4, std::uint32_t(kHighBit | nameDirs[i]));
        put16(tree, nameDirs[i] + (r.name.text.empty() ? 14 : 12), 1);
        put32(tree, nameDirs[i] + 16, keyField(r.name, nameTexts[i]));
        put32(tree, nameDirs[i] + 20, std::uint32_t(kHighBit | languageDirs[i]));
        put16(tree, languageDirs[i] + 14, 1);
        put32(tree, languageDirs[i] + 16, 0x411);
        put32(tree, languageDirs[i] + 20, std::uint32_t(dataEntries[i]));
        put32(tree, dataEntries[i], std::uint32_t(kResourceSectionAddress + data[i]));
        put32(tree, dataEntries[i] + 4, std::uint32_t(r.data.size()));
        if (!r.type.text.empty()) putText(r.type.text, typeTexts[i]);
        if (!r.name.text.empty()) putText(r.name.text, nameTexts[i]);
        std::memcpy(tree.data() + data[i], r.data.data(), r.data.size());
    }
    image->typeEntry = 16;
    image->nameDirectory = nameDirs[0];
    image->nameEntry = nameDirs[0] + 16;
    image->languageDirectory = languageDirs[0];
    image->languageEntry = languageDirs[0] + 16;
    image->dataEntry = dataEntries[0];
    image->typeText = typeTexts[0];
    return tree;
}

// DOS header, "PE\0\0", file header, optional header with 16 data
// directories, a code section without bytes on disk and the resource
// section.
Image programImage(const std::vector<Resource>& resources, bool pe32Plus = false) {
    Image image;
    Bytes tree = resourceTree(resources, &image);
    const std::size_t pe = 0x80;
    const std::size_t optionalSize = pe32Plus ? 112 + 16 * 8 : 96 + 16 * 8;
    image.bytes.assign(kResourceSectionOffset, 0);
    Bytes& b = image.bytes;
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, std::uint32_t(pe));
    std::memcpy(b.data() + pe, "PE\0\0", 4);
    image.fileHeader = pe + 4;
    put16(b, image.fileHeader, pe32Plus ? 0x8664 : 0x14C);
    put16(b, image.fileHeader + 2, 2);
    put16(b, image.fileHeader + 16, std::uint16_t(optionalSize));
    image.optionalHeader = image.fileHeader + 20;
    put16(b, image.optionalHeader, pe32Plus ? 0x20B : 0x10B);
    image.directoryCount = image.optionalHeader + (pe32Plus ? 108 : 92);
    put32(b, image.directoryCount, 16);
    image.resourceDirectory = image.directoryCount + 4 + 2 * 8;
    put32(b, image.resourceDirectory, kResourceSectionAddress);
    put32(b, image.resourceDirectory + 4, std::uint32_t(tree.size()));
    std::size_t sections = image.optionalHeader + optionalSize;
    std::memcpy(b.data() + sections, ".text", 5);
    put32(b, sections + 8, 0x1000);  // VirtualSize
    put32(b, sections + 12, 0x1000); // VirtualAddress; nothing on disk
    image.resourceSection = sections + 40;
    std::memcpy(b.data() + image.resourceSection, ".rsrc", 5);
    put32(b, image.resourceSection + 8, std::uint32_t(tree.size()));
    put32(b, image.resourceSection + 12, kResourceSectionAddress);
    put32(b, image.resourceSection + 16, std::uint32_t(tree.size()));
    put32(b, image.resourceSection + 20, std::uint32_t(kResourceSectionOffset));
    b.insert(b.end(), tree.begin(), tree.end());
    return image;
}

Bytes archiveBytes() {
    Bytes bytes(200);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7 + 3);
    return bytes;
}

// The resources a built SETUP.EXE has: the dialog, the manifest, the archive.
std::vector<Resource> setupResources() {
    return {Resource{peResourceNamed("UPDATE"), peResourceNumbered(102), archiveBytes()},
            Resource{peResourceNumbered(5), peResourceNumbered(101), Bytes(40, 0xD1)},
            Resource{peResourceNumbered(24), peResourceNumbered(1), Bytes(30, 0x3C)}};
}

struct Outcome {
    PeResourceLookup result;
    Bytes data;
    std::string reason;
};

Outcome lookUp(const Bytes& file, const PeResourceKey& type = peResourceNamed("UPDATE"),
               const PeResourceKey& name = peResourceNumbered(102)) {
    Outcome outcome;
    PeResourceSpan span;
    outcome.result = findPeResource(file.data(), file.size(), type, name, &span, &outcome.reason);
    if (outcome.result == PeResourceLookup::found)
        outcome.data.assign(file.begin() + std::ptrdiff_t(span.offset),
                            file.begin() + std::ptrdiff_t(span.offset + span.size));
    return outcome;
}

TEST(PeResource, FindsTheArchiveInPe32AndPe32PlusFiles) {
    for (bool pe32Plus : {false, true}) {
        Image image = programImage(setupResources(), pe32Plus);
        Outcome outcome = lookUp(image.bytes);
        ASSERT_EQ(PeResourceLookup::found, outcome.result) << pe32Plus << " " << outcome.reason;
        EXPECT_EQ(archiveBytes(), outcome.data);
        Outcome dialog = lookUp(image.bytes, peResourceNumbered(5), peResourceNumbered(101));
        ASSERT_EQ(PeResourceLookup::found, dialog.result);
        EXPECT_EQ(Bytes(40, 0xD1), dialog.data);
    }
}

// Names compare as the platform's lookup compares them: the query in upper
// case against the name as kept, a number only against a number.
TEST(PeResource, KeysMatchAsThePlatformLooksThemUp) {
    Image image = programImage({Resource{peResourceNamed("DATA"), peResourceNamed("__GDF_XML"), archiveBytes()},
                                Resource{peResourceNumbered(102), peResourceNumbered(102), Bytes(8, 1)}});
    struct Case {
        PeResourceKey type, name;
        PeResourceLookup expected;
    } cases[] = {
        {peResourceNamed("data"), peResourceNamed("__gdf_xml"), PeResourceLookup::found},
        {peResourceNamed("DATA"), peResourceNamed("__GDF_XM"), PeResourceLookup::missing},
        {peResourceNamed("DATAS"), peResourceNamed("__GDF_XML"), PeResourceLookup::missing},
        {peResourceNamed("102"), peResourceNumbered(102), PeResourceLookup::missing},
        {peResourceNumbered(102), peResourceNumbered(102), PeResourceLookup::found},
        {peResourceNumbered(102), peResourceNumbered(103), PeResourceLookup::missing},
    };
    for (const Case& c : cases) {
        Outcome outcome = lookUp(image.bytes, c.type, c.name);
        EXPECT_EQ(c.expected, outcome.result) << c.type.text << c.type.id << "/" << c.name.text << c.name.id;
    }
    EXPECT_EQ(archiveBytes(), lookUp(image.bytes, peResourceNamed("DATA"), peResourceNamed("__GDF_XML")).data);
}

TEST(PeResource, TellsOtherFilesAndProgramsWithoutTheResourceApart) {
    EXPECT_EQ(PeResourceLookup::notPe, lookUp(Bytes()).result);
    EXPECT_EQ(PeResourceLookup::notPe, lookUp(Bytes{'M'}).result);
    Bytes archive = {'Z', 'R', '4', 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(PeResourceLookup::notPe, lookUp(archive).result);

    EXPECT_EQ(PeResourceLookup::missing,
              lookUp(programImage({Resource{peResourceNumbered(5), peResourceNumbered(101), Bytes(4)}}).bytes).result);
    Image without = programImage(setupResources());
    put32(without.bytes, without.resourceDirectory, 0);
    put32(without.bytes, without.resourceDirectory + 4, 0);
    EXPECT_EQ(PeResourceLookup::missing, lookUp(without.bytes).result);
    Image fewDirectories = programImage(setupResources());
    put32(fewDirectories.bytes, fewDirectories.directoryCount, 2);
    EXPECT_EQ(PeResourceLookup::missing, lookUp(fewDirectories.bytes).result);
}

// A file cut anywhere is refused: the archive's bytes come last, so no
// prefix holds them all.
TEST(PeResource, EveryTruncatedFileIsRefused) {
    const Bytes whole = programImage(setupResources()).bytes;
    for (std::size_t size = 0; size < whole.size(); ++size) {
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        Outcome outcome = lookUp(cut);
        EXPECT_EQ(size < 2 ? PeResourceLookup::notPe : PeResourceLookup::damaged, outcome.result) << size;
        // Once the headers are whole, the file is known to be cut short.
        if (size >= kResourceSectionOffset)
            EXPECT_NE(std::string::npos, outcome.reason.find("it is cut short")) << size << ": " << outcome.reason;
    }
}

// The parts a signature adds and the link's time, where the disc checker
// sets them aside when it compares two builds.
TEST(PeResource, TheLayoutNamesTheHeaderFieldsAndTheSections) {
    Image image = programImage(setupResources());
    put32(image.bytes, image.directoryCount + 4 + 4 * 8, 0x1234);
    put32(image.bytes, image.directoryCount + 4 + 4 * 8 + 4, 0x56);
    PeLayout layout;
    std::string reason;
    ASSERT_EQ(PeFileRead::read, readPeLayout(image.bytes.data(), image.bytes.size(), &layout, &reason)) << reason;
    EXPECT_EQ(image.fileHeader + 4, layout.timestampAt);
    EXPECT_EQ(image.optionalHeader + 64, layout.checksumAt);
    EXPECT_EQ(image.directoryCount + 4 + 4 * 8, layout.certificateEntryAt);
    EXPECT_EQ(0x1234u, layout.certificateOffset);
    EXPECT_EQ(0x56u, layout.certificateSize);
    EXPECT_EQ(image.resourceSection + 40, layout.headersEnd);
    EXPECT_EQ(image.bytes.size(), layout.sectionsEnd);
    EXPECT_EQ(image.bytes.size(), layout.imageEnd);
    ASSERT_EQ(2u, layout.sections.size());
    EXPECT_EQ(".text", layout.sections[0].name);
    EXPECT_EQ(".rsrc", layout.sections[1].name);
    EXPECT_EQ(kResourceSectionOffset, layout.sections[1].rawOffset);

    // A symbol table after the sections (two symbols, then a string table
    // of 12 bytes) belongs to the image; a file cut inside it is cut short.
    Image withSymbols = programImage(setupResources());
    std::size_t symbols = withSymbols.bytes.size();
    withSymbols.bytes.resize(symbols + 2 * 18 + 12, 'x');
    put32(withSymbols.bytes, withSymbols.fileHeader + 8, std::uint32_t(symbols));
    put32(withSymbols.bytes, withSymbols.fileHeader + 12, 2);
    put32(withSymbols.bytes, symbols + 2 * 18, 12);
    ASSERT_EQ(PeFileRead::read, readPeLayout(withSymbols.bytes.data(), withSymbols.bytes.size(), &layout, &reason))
        << reason;
    EXPECT_EQ(symbols, layout.sectionsEnd);
    EXPECT_EQ(withSymbols.bytes.size(), layout.imageEnd);
    for (std::size_t cut : {symbols + 10, symbols + 2 * 18 + 2, symbols + 2 * 18 + 11}) {
        EXPECT_EQ(PeFileRead::damaged, readPeLayout(withSymbols.bytes.data(), cut, &layout, &reason)) << cut;
        EXPECT_NE(std::string::npos, reason.find("it is cut short")) << cut << ": " << reason;
    }

    // With fewer directories there is no certificate entry to read.
    put32(image.bytes, image.directoryCount, 3);
    ASSERT_EQ(PeFileRead::read, readPeLayout(image.bytes.data(), image.bytes.size(), &layout, &reason));
    EXPECT_EQ(0u, layout.certificateEntryAt);
}

// Entries that lead back up the tree end the walk: the lookup answers,
// and never with bytes outside the file.
TEST(PeResource, LoopsInTheTreeEndTheLookup) {
    struct Case {
        const char* what;
        void (*loop)(Image&);
    } cases[] = {
        {"names are the types", [](Image& i) { put32(i.bytes, i.tree + i.typeEntry + 4, kHighBit | 0); }},
        {"languages are the names",
         [](Image& i) { put32(i.bytes, i.tree + i.nameEntry + 4, std::uint32_t(kHighBit | i.nameDirectory)); }},
        {"languages are the types", [](Image& i) { put32(i.bytes, i.tree + i.nameEntry + 4, kHighBit | 0); }},
        {"the language is its own directory",
         [](Image& i) { put32(i.bytes, i.tree + i.languageEntry + 4, std::uint32_t(kHighBit | i.languageDirectory)); }},
    };
    for (const Case& c : cases) {
        Image image = programImage(setupResources());
        c.loop(image);
        Outcome outcome = lookUp(image.bytes);
        EXPECT_TRUE(outcome.result == PeResourceLookup::damaged || outcome.result == PeResourceLookup::missing)
            << c.what << ": " << int(outcome.result);
    }
}

// Bytes on disk past a section's size in memory are not loaded, so the
// resource section's addresses are never read through the section before it.
TEST(PeResource, AddressesMapThroughTheSectionThatHoldsThemInMemory) {
    Image image = programImage(setupResources());
    // The code section's bytes on disk are the whole file, which covers
    // RVA 0x3000 at file offset 0x200, but in memory it ends at 0x2F00.
    std::size_t code = image.resourceSection - 40;
    put32(image.bytes, code + 8, 0x100);
    put32(image.bytes, code + 12, 0x2E00);
    put32(image.bytes, code + 16, std::uint32_t(image.bytes.size()));
    put32(image.bytes, code + 20, 0);
    Outcome outcome = lookUp(image.bytes);
    ASSERT_EQ(PeResourceLookup::found, outcome.result) << outcome.reason;
    EXPECT_EQ(archiveBytes(), outcome.data);
}

TEST(PeResource, EachBrokenRecordIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        void (*breakIt)(Image&);
        const char* reason;
    } cases[] = {
        {"PE header offset", [](Image& i) { put32(i.bytes, 0x3C, 0xFFFFFFF0u); }, "PE header lies outside"},
        {"PE signature", [](Image& i) { i.bytes[i.fileHeader - 2] = 'X'; }, "no PE signature"},
        {"optional header size", [](Image& i) { put16(i.bytes, i.fileHeader + 16, 0xFFFF); },
         "optional header is cut off"},
        {"optional header too short", [](Image& i) { put16(i.bytes, i.fileHeader + 16, 40); },
         "optional header is cut off"},
        {"optional header magic", [](Image& i) { put16(i.bytes, i.optionalHeader, 0x107); }, "neither PE32 nor PE32+"},
        {"directory count", [](Image& i) { put32(i.bytes, i.directoryCount, 0xFFFFFFFFu); },
         "data directories reach past"},
        {"section count", [](Image& i) { put16(i.bytes, i.fileHeader + 2, 0xFFFF); }, "section table is cut off"},
        {"tree size", [](Image& i) { put32(i.bytes, i.resourceDirectory + 4, 0x7FFFFFFFu); },
         "resource tree lies outside"},
        {"tree address", [](Image& i) { put32(i.bytes, i.resourceDirectory, 0xFFFFFF00u); },
         "resource tree lies outside"},
        {"section on disk", [](Image& i) { put32(i.bytes, i.resourceSection + 20, 0xFFFFF000u); }, "cut short"},
        {"entry count", [](Image& i) { put16(i.bytes, i.tree + 14, 0xFFFF); }, "entries reach outside"},
        {"name directory", [](Image& i) { put32(i.bytes, i.tree + i.typeEntry + 4, kHighBit | 0x7FFFFFF0u); },
         "directory lies outside"},
        {"type leads to data", [](Image& i) { put32(i.bytes, i.tree + i.typeEntry + 4, std::uint32_t(i.dataEntry)); },
         "instead of a directory of names"},
        {"name leads to data", [](Image& i) { put32(i.bytes, i.tree + i.nameEntry + 4, std::uint32_t(i.dataEntry)); },
         "instead of a directory of languages"},
        {"language leads to a directory",
         [](Image& i) { put32(i.bytes, i.tree + i.languageEntry + 4, std::uint32_t(kHighBit | i.languageDirectory)); },
         "further directory"},
        {"type name offset", [](Image& i) { put32(i.bytes, i.tree + i.typeEntry, kHighBit | 0x7FFFFFFFu); },
         "name lies outside"},
        {"type name length", [](Image& i) { put16(i.bytes, i.tree + i.typeText, 0xFFFF); }, "name reaches outside"},
        {"data entry offset", [](Image& i) { put32(i.bytes, i.tree + i.languageEntry + 4, 0x7FFFFFF0u); },
         "data entry lies outside"},
        {"data size", [](Image& i) { put32(i.bytes, i.tree + i.dataEntry + 4, 0xFFFFFFFFu); }, "data lies outside"},
        {"data address", [](Image& i) { put32(i.bytes, i.tree + i.dataEntry, 0x1000); }, "data lies outside"},
    };
    for (const Case& c : cases) {
        Image image = programImage(setupResources());
        c.breakIt(image);
        Outcome outcome = lookUp(image.bytes);
        EXPECT_EQ(PeResourceLookup::damaged, outcome.result) << c.what;
        EXPECT_NE(std::string::npos, outcome.reason.find(c.reason)) << c.what << ": " << outcome.reason;
    }
}

// A DER element with its tag and length (the long form past 127 bytes).
Bytes der(std::uint8_t tag, const Bytes& contents) {
    Bytes element{tag};
    if (contents.size() < 0x80) {
        element.push_back(std::uint8_t(contents.size()));
    } else {
        element.push_back(0x82);
        element.push_back(std::uint8_t(contents.size() >> 8));
        element.push_back(std::uint8_t(contents.size()));
    }
    element.insert(element.end(), contents.begin(), contents.end());
    return element;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A certificate table as the signing tool writes it: the entry's length,
// revision 2.0 and type PKCS_SIGNED_DATA, then ContentInfo with
// SignedData, padded to eight bytes. *certificates gets where the
// certificate set lies, *signatureEnd where ContentInfo ends.
Bytes certificateTable(PeResourceSpan* certificates, std::size_t* signatureEnd) {
    Bytes certificate = der(0x30, Bytes(200, 0xCE)); // long enough for the long form
    Bytes set = der(0xA0, certificate);
    Bytes head = joined({der(0x02, {1}), der(0x31, {}), der(0x30, der(0x06, {1, 2, 3}))});
    Bytes signedData = der(0x30, joined({head, set, der(0x31, Bytes(40, 0x51))}));
    Bytes contentInfo = der(0x30, joined({der(0x06, Bytes(9, 0x2A)), der(0xA0, signedData)}));
    Bytes table(8);
    table.insert(table.end(), contentInfo.begin(), contentInfo.end());
    *signatureEnd = table.size();
    table.resize((table.size() + 7) & ~std::size_t(7));
    put32(table, 0, std::uint32_t(table.size()));
    put16(table, 4, 0x0200);
    put16(table, 6, 0x0002);
    // ContentInfo's header, its type, [0]'s header and SignedData's, then the head.
    certificates->offset = 8 + 4 + 11 + 4 + 4 + head.size();
    certificates->size = set.size();
    return table;
}

TEST(PeResource, FindsTheCertificatesOfASignatureInsideItsTable) {
    PeResourceSpan expected;
    std::size_t signatureEnd = 0;
    const Bytes table = certificateTable(&expected, &signatureEnd);
    ASSERT_LT(signatureEnd, table.size()); // some padding to cut in
    PeResourceSpan span;
    ASSERT_TRUE(findSigningCertificates(table.data(), table.size(), &span));
    EXPECT_EQ(expected.offset, span.offset);
    EXPECT_EQ(expected.size, span.size);
    EXPECT_EQ(0xA0, table[span.offset]);

    // A table cut anywhere, as a copy cut inside the signature leaves it,
    // or one whose entry claims less than it holds: found only when the
    // whole signature is there (its padding need not be), and then inside
    // what is there.
    for (std::size_t size = 0; size < table.size(); ++size) {
        Bytes cut(table.begin(), table.begin() + std::ptrdiff_t(size));
        Bytes claimed = table;
        put32(claimed, 0, std::uint32_t(size));
        for (const Bytes* shorter : {&cut, &claimed}) {
            PeResourceSpan found;
            bool ok = findSigningCertificates(shorter->data(), shorter->size(), &found);
            EXPECT_EQ(size >= signatureEnd, ok) << size;
            if (ok) EXPECT_LE(found.offset + found.size, size);
        }
    }

    struct Case {
        const char* what;
        std::size_t at;
        Bytes bytes;
    } broken[] = {
        {"ContentInfo's length past the table", 9, {0x84, 0x7F, 0xFF, 0xFF}},
        {"an indefinite length", 9, {0x80}},
        {"a length of five bytes", 9, {0x85}},
        {"ContentInfo no sequence", 8, {0x31}},
        {"SignedData's version no integer", 8 + 4 + 11 + 4 + 4, {0x04}},
    };
    for (const Case& c : broken) {
        Bytes damaged = table;
        std::copy(c.bytes.begin(), c.bytes.end(), damaged.begin() + std::ptrdiff_t(c.at));
        EXPECT_FALSE(findSigningCertificates(damaged.data(), damaged.size(), &span)) << c.what;
    }
}

} // namespace
