// Container: the layout of the carried archive, member offsets, lookup by
// name, extraction, and refusal of damaged archives.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "archive_writer/archive_builder.h"
#include "archive/archive_format.h"
#include "archive_writer/stream_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The length comes from strlen, so the terminating zero is left out and text after an embedded
// zero would be lost.
Bytes ascii(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

// Each byte is widened to 32 bits before its shift, so a high top byte does not pass through a
// signed int. There is no range check: at + 3 must lie inside the vector.
std::uint32_t le32(const Bytes& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) | (std::uint32_t(bytes[at + 2]) << 16) |
           (std::uint32_t(bytes[at + 3]) << 24);
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
}

// The loop stops at the first difference or when either string ends. Names of different length are
// told apart by the last comparison, not by the loop: "data.bi" against "Data.Bin" leaves a zero
// against 'n'.
bool equalIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        // The casts matter because std::tolower is undefined for negative values other than EOF,
        // which a signed char could give.
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    }
    return *a == *b;
}

// An open archive in memory, as the platform reader keeps it.
struct Opened {
    Bytes archive;
    // The directory in its plain form: the 16 header bytes, then 32 bytes for each entry. A
    // compressed directory is held in this same form once it has been read.
    Bytes directory;
};

// Runs the opening steps in their required order: the header is checked first, because the size of
// the directory block is computed from it. On failure *opened may already be partly filled and
// must not be used.
bool openInMemory(const Bytes& archive, Opened* opened) {
    ArchiveHeader header;
    if (!validateArchiveHeader(archive.data(), archive.size(), &header)) return false;
    opened->archive = archive;
    // The filler is not zero, so bytes that the read leaves unwritten do not pass for zero padding
    // or an empty field.
    opened->directory.assign(archiveDirectoryBlockSize(header), 0xCC);
    return readArchiveDirectory(opened->archive.data(), opened->archive.size(), opened->directory.data(),
                                opened->directory.size());
}

// The archive's size goes along with the directory block because lookup also judges whether the
// stored ranges fit in the archive. It can therefore answer damaged as well as found or notFound.
MemberLookup find(const Opened& opened, const char* name, ArchiveMember* member) {
    return findArchiveMember(opened.directory.data(), opened.directory.size(), opened.archive.size(), name,
                             equalIgnoringAsciiCase, member);
}

// Looks the name up, sizes the output from the entry's unpackedSize and then reads the member.
// False covers a missing name, a damaged directory and a failed read alike, so tests that need to
// tell these apart call the steps themselves.
bool extract(const Opened& opened, const char* name, Bytes* content) {
    ArchiveMember member;
    if (find(opened, name, &member) != MemberLookup::found) return false;
    content->assign(member.entry.unpackedSize, 0);
    return readArchiveMember(opened.archive.data(), opened.archive.size(), member, content->data(), content->size());
}

// 125 bytes and the tokens of a 121-byte stream for them: 103 literals and
// one 22-byte match (its distance byte and 13 control bits; with the end
// code 122 control bits in four words, and the end byte last).
Bytes updateIniContent() {
    Bytes content = ascii("[SETUP]\r\nCompanyName=Examples\r\nGameTitle=Example Story\r\nGameClass=ADV\r\n"
                          "GameDir=ExampleStory\r\n[UPDATE]\r\n");
    // The text so far is 103 bytes, so this copies offsets 21 to 42. The copy is taken first
    // because inserting a vector's own range into itself is not allowed.
    Bytes tail(content.end() - 22 - 60, content.end() - 60); // 22 bytes from 60 before the end
    content.insert(content.end(), tail.begin(), tail.end());
    return content;
}

// The tokens must describe the content exactly. The match has length 22 and distance 82, since the
// repeated text starts at 21 and its copy at 103. The stream's size adds up as 103 literal bytes,
// 1 distance byte, 16 bytes of control words and 1 end byte, which is 121.
Bytes updateIniStream(const Bytes& content) {
    std::vector<StreamToken> tokens(103, StreamToken{1, 0});
    tokens.push_back(StreamToken{22, 82});
    return writeStream(content.data(), content.size(), tokens);
}

// The carried archive, assembled by hand from the layout: header, the
// member's stored bytes from 16, zeros to the next multiple of 16, then the
// one entry.
Bytes carriedArchive() {
    // Built without the archive builder, so that the reader is tested against the layout itself
    // and not against a writer that might share its mistakes.
    const Bytes content = updateIniContent();
    const Bytes stored = updateIniStream(content);
    // The stored bytes end at 16 + 121 = 137, the next multiple of 16 is 144, and one 32-byte
    // entry brings the total to 176. The zero fill also supplies the padding and the end of the
    // name.
    Bytes archive(176, 0);
    // Four bytes are copied, so the literal's terminating zero becomes part of the magic.
    std::memcpy(archive.data(), "ZR4", 4);
    putLe32(archive, 4, 0);
    putLe32(archive, 8, 144);
    putLe32(archive, 12, 1);
    std::copy(stored.begin(), stored.end(), archive.begin() + 16);
    std::memcpy(archive.data() + 144, "UPDATE.INI", 10);
    // The flags byte follows the 15-byte name field. The value 2 marks the member as compressed,
    // where a plain member has 0.
    archive[144 + 15] = 2;
    putLe32(archive, 144 + 16, 0x256D4000); // 2000-01-01 00:00 UTC
    putLe32(archive, 144 + 20, 0x01BF53EB);
    putLe32(archive, 144 + 24, 125);
    putLe32(archive, 144 + 28, 121);
    return archive;
}

TEST(ArchiveFormat, ReadsTheCarriedArchive) {
    const Bytes content = updateIniContent();
    // These two sizes are written as fixed numbers in carriedArchive, so they are checked before
    // anything is read from it.
    ASSERT_EQ(content.size(), 125u);
    ASSERT_EQ(updateIniStream(content).size(), 121u);

    Opened opened;
    ASSERT_TRUE(openInMemory(carriedArchive(), &opened));
    ASSERT_EQ(opened.directory.size(), 16u + 32u);
    EXPECT_TRUE(std::equal(opened.directory.begin(), opened.directory.begin() + 16, opened.archive.begin()));
    EXPECT_TRUE(std::equal(opened.directory.begin() + 16, opened.directory.end(), opened.archive.begin() + 144));

    ArchiveMember member;
    // The request is in lower case while the stored name is in upper case, so this also goes
    // through the caller's comparison function.
    ASSERT_EQ(find(opened, "update.ini", &member), MemberLookup::found);
    EXPECT_EQ(member.offset, 16u);
    EXPECT_STREQ(member.entry.name, "UPDATE.INI");
    EXPECT_TRUE(archiveMemberIsCompressed(member.entry));
    EXPECT_EQ(member.entry.unpackedSize, 125u);
    EXPECT_EQ(member.entry.storedSize, 121u);
    EXPECT_EQ(member.entry.fileTime.lowDateTime, 0x256D4000u);
    EXPECT_EQ(member.entry.fileTime.highDateTime, 0x01BF53EBu);
    EXPECT_EQ(opened.archive[16 + 120], 0xFF) << "the end byte is the last stored byte";

    Bytes extracted;
    ASSERT_TRUE(extract(opened, "UPDATE.INI", &extracted));
    EXPECT_EQ(extracted, content);
}

TEST(ArchiveBuilder, LaysOutOneMemberAsTheCarriedArchiveDoes) {
    ArchiveBuildOptions options;
    // With compression off, 121 input bytes are stored as 121 bytes. The offsets then match those
    // of the carried archive without depending on what the encoder produces.
    options.compressMembers = false;
    std::vector<ArchiveSource> sources = {{"UPDATE.INI", Bytes(121, 'i'), {0x11223344, 0x01D00000}}};
    Bytes archive;
    std::string error;
    ASSERT_TRUE(buildArchive(sources, options, &archive, &error)) << error;

    ASSERT_EQ(archive.size(), 176u);
    EXPECT_EQ(std::memcmp(archive.data(), "ZR4\0", 4), 0);
    EXPECT_EQ(le32(archive, 4), 0u);
    EXPECT_EQ(le32(archive, 8), 144u);
    EXPECT_EQ(le32(archive, 12), 1u);
    EXPECT_EQ(Bytes(archive.begin() + 16, archive.begin() + 137), Bytes(121, 'i'));
    EXPECT_EQ(Bytes(archive.begin() + 137, archive.begin() + 144), Bytes(7, 0));
    Bytes name(archive.begin() + 144, archive.begin() + 159);
    EXPECT_EQ(name, Bytes({'U', 'P', 'D', 'A', 'T', 'E', '.', 'I', 'N', 'I', 0, 0, 0, 0, 0}));
    EXPECT_EQ(archive[159], 0u) << "plain member flags";
    EXPECT_EQ(le32(archive, 160), 0x11223344u);
    EXPECT_EQ(le32(archive, 164), 0x01D00000u);
    EXPECT_EQ(le32(archive, 168), 121u);
    EXPECT_EQ(le32(archive, 172), 121u);
}

// The sizes 121 and 33 are not multiples of 16, so an offset computed without rounding comes out
// wrong. The first and third contents repeat and can shrink, while the second does not. The file
// times all differ, so mixed-up entries would show.
std::vector<ArchiveSource> threeMembers() {
    Bytes prose;
    for (int i = 0; i < 40; ++i) prose.insert(prose.end(), {'s', 'e', 't', 'u', 'p', ' '});
    return {
        {"FIRST.DAT", Bytes(121, 0x31), {1, 2}},
        {"SECOND.DAT", ascii("thirty-three bytes, not aligned!!"), {3, 4}},
        {"THIRD.TXT", prose, {5, 6}},
    };
}

TEST(ArchiveFormat, MemberOffsetsFollowFromAlignedStoredSizes) {
    // Both forms of directory must lead to the same offsets, since lookup works on the block after
    // it has been unpacked.
    for (bool compressDirectory : {false, true}) {
        SCOPED_TRACE(compressDirectory ? "compressed directory" : "plain directory");
        ArchiveBuildOptions options;
        options.compressMembers = false;
        options.compressDirectory = compressDirectory;
        Bytes archive;
        std::string error;
        ASSERT_TRUE(buildArchive(threeMembers(), options, &archive, &error)) << error;
        Opened opened;
        ASSERT_TRUE(openInMemory(archive, &opened));

        ArchiveMember member;
        ASSERT_EQ(find(opened, "third.txt", &member), MemberLookup::found);
        EXPECT_EQ(member.index, 2u);
        EXPECT_EQ(member.offset, 16u + 128u + 48u); // 121 and 33 raised to multiples of 16
        Bytes content;
        ASSERT_TRUE(extract(opened, "THIRD.TXT", &content));
        EXPECT_EQ(content, threeMembers()[2].content);
    }
}

TEST(ArchiveFormat, EveryMemberComesBackCompressedOrPlain) {
    ArchiveBuildOptions options;
    options.compressDirectory = true;
    std::vector<ArchiveSource> sources = threeMembers();
    // A member without bytes takes the zero-length path through builder, lookup and read. Its
    // output buffer is empty, so its data pointer may be null, and the read must still succeed.
    sources.push_back({"EMPTY", {}, {0, 0}});
    Bytes archive;
    std::string error;
    ASSERT_TRUE(buildArchive(sources, options, &archive, &error)) << error;
    Opened opened;
    ASSERT_TRUE(openInMemory(archive, &opened));

    // These record which kinds of storage were met, so the test cannot pass with just one of the
    // two read paths exercised.
    bool sawCompressed = false, sawPlain = false;
    for (const ArchiveSource& source : sources) {
        SCOPED_TRACE(source.name);
        ArchiveMember member;
        ASSERT_EQ(find(opened, source.name.c_str(), &member), MemberLookup::found);
        (archiveMemberIsCompressed(member.entry) ? sawCompressed : sawPlain) = true;
        EXPECT_EQ(member.entry.fileTime.lowDateTime, source.fileTime.lowDateTime);
        EXPECT_EQ(member.entry.fileTime.highDateTime, source.fileTime.highDateTime);
        Bytes content;
        ASSERT_TRUE(extract(opened, source.name.c_str(), &content));
        EXPECT_EQ(content, source.content);
    }
    EXPECT_TRUE(sawCompressed);
    EXPECT_TRUE(sawPlain); // SECOND.DAT and EMPTY do not shrink
}

TEST(ArchiveFormat, LookupIgnoresCaseAndTakesTheFirstEqualName) {
    ArchiveBuildOptions options;
    options.compressMembers = false;
    // The first and last names differ only in case, with another member between them. The builder
    // accepts such duplicates and keeps their order, so the later one cannot be reached by name.
    std::vector<ArchiveSource> sources = {
        {"Data.Bin", ascii("first"), {0, 0}},
        {"README", ascii("readme"), {0, 0}},
        {"DATA.BIN", ascii("second"), {0, 0}},
    };
    Bytes archive;
    std::string error;
    ASSERT_TRUE(buildArchive(sources, options, &archive, &error)) << error;
    Opened opened;
    ASSERT_TRUE(openInMemory(archive, &opened));

    for (const char* request : {"data.bin", "DATA.BIN", "dAtA.bIn"}) {
        SCOPED_TRACE(request);
        Bytes content;
        ASSERT_TRUE(extract(opened, request, &content));
        EXPECT_EQ(content, ascii("first"));
    }
    ArchiveMember member;
    // One request is a character too short and the next a character too long, so neither a prefix
    // match nor a comparison that stops at the shorter name would pass.
    EXPECT_EQ(find(opened, "data.bi", &member), MemberLookup::notFound);
    EXPECT_EQ(find(opened, "data.bin2", &member), MemberLookup::notFound);
    EXPECT_EQ(find(opened, "", &member), MemberLookup::notFound);
}

TEST(ArchiveFormat, AnEmptyArchiveHasNoMembers) {
    for (bool compressDirectory : {false, true}) {
        ArchiveBuildOptions options;
        options.compressDirectory = compressDirectory;
        Bytes archive;
        std::string error;
        ASSERT_TRUE(buildArchive({}, options, &archive, &error)) << error;
        Opened opened;
        ASSERT_TRUE(openInMemory(archive, &opened));
        // Without entries the block is the header alone, and this holds for the compressed
        // directory too.
        EXPECT_EQ(opened.directory.size(), 16u);
        ArchiveMember member;
        EXPECT_EQ(find(opened, "UPDATE.INI", &member), MemberLookup::notFound);
    }
}

// The name field has 15 bytes and must end in a zero, which leaves 1 to 14 characters. The second
// name here has exactly 15, the first length that is too long, and the accepted name below has 14.
TEST(ArchiveBuilder, RefusesNamesThatDoNotFitTheField) {
    for (const char* name : {"", "FIFTEEN_BYTES.X", "A_VERY_LONG_NAME.TXT"}) {
        SCOPED_TRACE(name);
        Bytes archive;
        std::string error;
        EXPECT_FALSE(buildArchive({{name, {1}, {0, 0}}}, ArchiveBuildOptions(), &archive, &error));
        EXPECT_FALSE(error.empty());
    }
    Bytes archive;
    std::string error;
    EXPECT_TRUE(buildArchive({{"FOURTEEN_BYTES", {1}, {0, 0}}}, ArchiveBuildOptions(), &archive, &error));
}

// Damage applied to a sound archive, and the step that must refuse it.
enum class RefusedBy { header, directory, lookup, member };

struct Damage {
    const char* name;
    // Chooses which sound archive the damage is applied to. Changes made through entryAt or
    // memberAt need the plain directory, because in a compressed one the entries are not at fixed
    // places.
    bool compressedDirectory;
    RefusedBy refusedBy;
    // Works on the archive in place and may also change its length.
    std::function<void(Bytes&)> apply;
};

// Offsets in the sound archive of three members with compressed contents:
// the directory is at le32(8); entry i at directory + 32 i.
std::size_t entryAt(const Bytes& archive, std::size_t index) {
    return le32(archive, 8) + 32 * index;
}

// Offsets are not stored in the entries, so they are summed from the stored sizes of the members
// before, each raised to a multiple of 16: 121 gives 128, and 33 gives 48. Call it while those
// sizes are still intact.
std::size_t memberAt(const Bytes& archive, std::size_t index) {
    std::size_t offset = 16;
    for (std::size_t i = 0; i < index; ++i) offset += (le32(archive, entryAt(archive, i) + 28) + 15) / 16 * 16;
    return offset;
}

// Each row names the first step that must refuse; the steps before it must still accept. Some
// values aim at 32-bit arithmetic: 0x08000000 entries of 32 bytes make exactly 2^32, which would
// wrap to 0, and a stored size of 0xFFFFFFFF raised to a multiple of 16 would wrap to 0 as well.
const std::vector<Damage>& damages() {
    static const std::vector<Damage> list = {
        {"archive_shorter_than_a_header", false, RefusedBy::header, [](Bytes& a) { a.resize(15); }},
        {"wrong_magic", false, RefusedBy::header, [](Bytes& a) { a[2] = '5'; }},
        {"magic_without_its_zero", false, RefusedBy::header, [](Bytes& a) { a[3] = ' '; }},
        {"directory_inside_the_header", false, RefusedBy::header, [](Bytes& a) { putLe32(a, 8, 8); }},
        {"directory_past_the_end", false, RefusedBy::header,
         [](Bytes& a) { putLe32(a, 8, std::uint32_t(a.size() + 1)); }},
        {"directory_cut_short", false, RefusedBy::header, [](Bytes& a) { a.pop_back(); }},
        {"entry_count_one_too_many", false, RefusedBy::header, [](Bytes& a) { putLe32(a, 12, le32(a, 12) + 1); }},
        {"entry_count_wraps_32_bits", false, RefusedBy::header, [](Bytes& a) { putLe32(a, 12, 0x08000000); }},
        {"compressed_directory_empty", true, RefusedBy::header, [](Bytes& a) { a.resize(le32(a, 8)); }},
        {"compressed_directory_too_many_entries", true, RefusedBy::header,
         [](Bytes& a) { putLe32(a, 12, 0x00FFFFFF); }},
        {"compressed_directory_one_entry_more", true, RefusedBy::directory,
         [](Bytes& a) { putLe32(a, 12, le32(a, 12) + 1); }},
        {"compressed_directory_one_entry_less", true, RefusedBy::directory,
         [](Bytes& a) { putLe32(a, 12, le32(a, 12) - 1); }},
        {"compressed_directory_truncated", true, RefusedBy::directory, [](Bytes& a) { a.pop_back(); }},
        {"plain_flag_on_compressed_directory", true, RefusedBy::header, [](Bytes& a) { putLe32(a, 4, 0); }},
        {"member_runs_past_the_end", false, RefusedBy::lookup,
         [](Bytes& a) { putLe32(a, entryAt(a, 2) + 28, 0x7FFFFFF0); }},
        {"earlier_member_pushes_the_next_out", false, RefusedBy::lookup,
         [](Bytes& a) { putLe32(a, entryAt(a, 0) + 28, 0xFFFFFFFF); }},
        {"name_without_its_zero", false, RefusedBy::lookup,
         [](Bytes& a) { std::memset(a.data() + entryAt(a, 0), 'N', 15); }},
        {"plain_member_sizes_differ", false, RefusedBy::lookup,
         [](Bytes& a) {
             // Clearing the flags turns the member into a plain one, for which the stored and
             // unpacked sizes have to be equal.
             a[entryAt(a, 2) + 15] = 0;
             // The unpacked size is set one below the stored size, so a copy would stay within the
             // stored bytes and the mismatch itself is what has to be noticed.
             putLe32(a, entryAt(a, 2) + 24, le32(a, entryAt(a, 2) + 28) - 1);
         }},
        {"compressed_member_beyond_any_expansion", false, RefusedBy::lookup,
         [](Bytes& a) { putLe32(a, entryAt(a, 2) + 24, 0x7FFFFFFF); }},
        {"compressed_member_one_byte_larger", false, RefusedBy::member,
         [](Bytes& a) { putLe32(a, entryAt(a, 2) + 24, le32(a, entryAt(a, 2) + 24) + 1); }},
        {"compressed_member_one_byte_smaller", false, RefusedBy::member,
         [](Bytes& a) { putLe32(a, entryAt(a, 2) + 24, le32(a, entryAt(a, 2) + 24) - 1); }},
        {"compressed_member_stream_cut", false, RefusedBy::member,
         [](Bytes& a) { putLe32(a, entryAt(a, 2) + 28, le32(a, entryAt(a, 2) + 28) - 1); }},
        {"compressed_member_reaches_before_its_output", false, RefusedBy::member,
         [](Bytes& a) {
             // The stream of THIRD.TXT starts with literal flags; make its
             // first token a match.
             a[memberAt(a, 2) + 3] = 0x00;
         }},
    };
    return list;
}

Bytes soundArchive(bool compressedDirectory) {
    ArchiveBuildOptions options;
    options.compressDirectory = compressedDirectory;
    std::vector<ArchiveSource> sources = threeMembers();
    sources[1].content = Bytes(33, 'b'); // compressible, so every member is a stream
    Bytes archive;
    std::string error;
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function that returns one.
    EXPECT_TRUE(buildArchive(sources, options, &archive, &error)) << error;
    return archive;
}

TEST(ArchiveFormat, RefusesDamagedArchivesAtTheRightStep) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name);
        Bytes archive = soundArchive(damage.compressedDirectory);
        // Makes sure the builder produced the kind of directory the row asks for; otherwise the
        // damage would strike other bytes than intended.
        ASSERT_EQ(le32(archive, 4), damage.compressedDirectory ? 1u : 0u);
        damage.apply(archive);
        // Exact-size copies, so that a sanitized build sees any overread.
        archive.shrink_to_fit();

        ArchiveHeader header;
        bool headerOk = validateArchiveHeader(archive.data(), archive.size(), &header);
        // At every step the result must agree with the row in both directions: refusing too early
        // fails the test just as accepting too much does. After an expected refusal the later
        // steps are skipped, since their input is not valid.
        ASSERT_EQ(headerOk, damage.refusedBy != RefusedBy::header);
        if (!headerOk) continue;

        // The block is sized from the damaged header. With one entry less it has 16 + 2 * 32 = 80
        // bytes, while the stream was written for three entries, and the read has to notice that.
        Bytes block(archiveDirectoryBlockSize(header));
        bool directoryOk = readArchiveDirectory(archive.data(), archive.size(), block.data(), block.size());
        ASSERT_EQ(directoryOk, damage.refusedBy != RefusedBy::directory);
        if (!directoryOk) continue;

        ArchiveMember member;
        // The last member is requested, so the walk passes the entries before it, and damage in
        // entry 0 must be reported although that name was not asked for.
        MemberLookup lookup =
            findArchiveMember(block.data(), block.size(), archive.size(), "THIRD.TXT", equalIgnoringAsciiCase, &member);
        ASSERT_EQ(lookup, damage.refusedBy == RefusedBy::lookup ? MemberLookup::damaged : MemberLookup::found);
        if (lookup != MemberLookup::found) continue;

        ASSERT_EQ(damage.refusedBy, RefusedBy::member);
        // The buffer has the size the damaged entry claims, so the refusal has to come from the
        // stream and not from an output of the wrong size.
        Bytes content(member.entry.unpackedSize);
        EXPECT_FALSE(readArchiveMember(archive.data(), archive.size(), member, content.data(), content.size()));
    }
}

TEST(ArchiveFormat, RefusesADirectoryBlockOfTheWrongSize) {
    Bytes archive = soundArchive(false);
    ArchiveHeader header;
    ASSERT_TRUE(validateArchiveHeader(archive.data(), archive.size(), &header));
    // Three entries need 16 + 3 * 32 = 112 bytes, and one more is allocated. The calls below pass
    // 111, 113 and then the right 112.
    Bytes block(archiveDirectoryBlockSize(header) + 1);
    EXPECT_FALSE(readArchiveDirectory(archive.data(), archive.size(), block.data(), block.size() - 2));
    EXPECT_FALSE(readArchiveDirectory(archive.data(), archive.size(), block.data(), block.size()));

    // A block that announces more entries than it holds.
    ASSERT_TRUE(readArchiveDirectory(archive.data(), archive.size(), block.data(), block.size() - 1));
    ArchiveMember member;
    EXPECT_EQ(
        findArchiveMember(block.data(), block.size() - 2, archive.size(), "THIRD.TXT", equalIgnoringAsciiCase, &member),
        MemberLookup::damaged);
    // Fifteen bytes cannot even hold the 16-byte header, so the entry count must not be read from
    // them.
    EXPECT_EQ(findArchiveMember(block.data(), 15, archive.size(), "THIRD.TXT", equalIgnoringAsciiCase, &member),
              MemberLookup::damaged);
}

TEST(ArchiveFormat, RefusesAnOutputSmallerThanTheMember) {
    Bytes archive;
    std::string error;
    ASSERT_TRUE(buildArchive(threeMembers(), ArchiveBuildOptions(), &archive, &error)) << error;
    Opened opened;
    ASSERT_TRUE(openInMemory(archive, &opened));
    for (const char* name : {"FIRST.DAT", "SECOND.DAT"}) { // compressed, plain
        SCOPED_TRACE(name);
        ArchiveMember member;
        ASSERT_EQ(find(opened, name, &member), MemberLookup::found);
        // One byte short is the smallest misfit: 120 bytes for the first member and 32 for the
        // second. Both the unpacking and the plain copy have to refuse it.
        Bytes content(member.entry.unpackedSize - 1);
        EXPECT_FALSE(
            readArchiveMember(opened.archive.data(), opened.archive.size(), member, content.data(), content.size()));
    }
}

} // namespace
