// The archive reader on the platform: resources, both forms of
// openArchive, extraction with its messages, free-space check, read-only
// and folder destinations, and file times. Runs under Wine.
#include "archive/archive_reader.h"
#include "common/seams.h"
#include "config/setup_state.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "../../unit/message_box_catcher.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Overwrites four bytes in place, lowest byte first, and never grows the vector, so at + 4 must
// not exceed its size. 0x01BF53EB is stored as EB 53 BF 01.
void putLe32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = (uint8_t)(value >> (8 * i));
}

Bytes ascii(const char* text) {
    return Bytes(text, text + strlen(text));
}

// A stream of literals only: a control word of 32 literal flags before
// every 32 bytes, then the end code (01 1, byte 255, 111), whose word lies
// where its first bit is needed.
Bytes literalStream(const Bytes& data) {
    Bytes stream;
    size_t i = 0;
    // The word being filled lives in word, while its four-byte slot at wordAt stays zero until the
    // next word opens or the stream ends. Starting used at 32 makes the very first bit open a
    // word.
    uint32_t word = 0;
    size_t wordAt = 0;
    unsigned used = 32;
    auto bit = [&](unsigned b) {
        if (used == 32) {
            // An empty stream means that no word has been opened yet, because a word's slot is the
            // first thing ever put into it.
            if (!stream.empty()) putLe32(stream, wordAt, word);
            wordAt = stream.size();
            stream.resize(stream.size() + 4);
            word = 0;
            used = 0;
        }
        // Flags fill the word from bit 31 downwards. Twelve literals and the end code give twelve
        // ones, then 011 and 111, which is 0xFFF7C000, stored as 00 C0 F7 FF.
        word |= (uint32_t)b << (31 - used++);
    };
    for (; i < data.size(); ++i) {
        bit(1);
        stream.push_back(data[i]);
    }
    // The order of bits and byte matters when a word fills up here. After 29 literals the 011
    // completes the word, so the next word's slot comes after the 255 byte. After 30 literals the
    // third bit already opens a new word, and its slot comes before that byte.
    bit(0), bit(1), bit(1);
    stream.push_back(0xFF);
    bit(1), bit(1), bit(1);
    // The last word has no successor to trigger its storing, so it is written here, with its
    // unused low bits left zero.
    putLe32(stream, wordAt, word);
    return stream;
}

// One member as the tests describe it: content is what extraction must give back, stored is what
// lies in the archive. An empty stored marks the member as plain, which is unambiguous because
// even a stream of no data holds its end code.
struct Member {
    std::string name;
    Bytes content;
    Bytes stored; // the stream for a compressed member, else empty
    FILETIME time;
};

Member plainMember(const char* name, Bytes content, FILETIME time) {
    return Member{name, std::move(content), {}, time};
}

Member compressedMember(const char* name, Bytes content, Bytes stream, FILETIME time) {
    return Member{name, std::move(content), std::move(stream), time};
}

// An archive laid out by the format: header, stored bytes at multiples of
// 16 from 16, then the directory, plain or as a stream of literals.
Bytes archiveOf(const std::vector<Member>& members, bool compressDirectory) {
    // The header is reserved as zeros and filled in last, since the directory's offset is known
    // only once all the stored bytes are in place.
    Bytes archive(16, 0);
    Bytes directory;
    for (const Member& m : members) {
        const Bytes& stored = m.stored.empty() ? m.content : m.stored;
        archive.insert(archive.end(), stored.begin(), stored.end());
        // Rounds the end up to a multiple of 16: ten stored bytes from 16 end at 26 and are padded
        // to 32. A member without bytes adds nothing. The entries carry no offset, so a member's
        // place follows from the rounded stored sizes of those before it.
        archive.resize((archive.size() + 15) / 16 * 16, 0);
        Bytes entry(32, 0);
        // Names must stay shorter than 15 bytes to keep a zero behind them, because byte 15 holds
        // the storage kind: 0 for plain, 2 for compressed.
        memcpy(entry.data(), m.name.data(), m.name.size());
        entry[15] = m.stored.empty() ? 0 : 2;
        putLe32(entry, 16, m.time.dwLowDateTime);
        putLe32(entry, 20, m.time.dwHighDateTime);
        // The unpacked size goes before the stored size. For UPDATE.INI these are 13 and 10, for a
        // plain member they are equal.
        putLe32(entry, 24, (uint32_t)m.content.size());
        putLe32(entry, 28, (uint32_t)stored.size());
        directory.insert(directory.end(), entry.begin(), entry.end());
    }
    // Four bytes are copied, so the magic includes the string's terminating zero.
    memcpy(archive.data(), "ZR4", 4);
    putLe32(archive, 4, compressDirectory ? 1 : 0);
    putLe32(archive, 8, (uint32_t)archive.size());
    putLe32(archive, 12, (uint32_t)members.size());
    // Made of literals, the stream is longer than the directory itself: five entries are 160 bytes
    // plain and 185 as a stream (six control words, the literals and the byte 255). The header
    // does not record that length. The unpacked length follows from the entry count times 32.
    Bytes tail = compressDirectory ? literalStream(directory) : directory;
    archive.insert(archive.end(), tail.begin(), tail.end());
    return archive;
}

const FILETIME kTime2000 = {0x256D4000, 0x01BF53EB}; // 2000-01-01 00:00 UTC
const FILETIME kTime2010 = {0x5C6E0000, 0x01CA8A75}; // 2010-01-01 00:00 UTC

// The two names that differ only in case carry different contents, kinds and times, so a lookup
// that picks the second one is noticed. With these members the stored bytes end at 128, where the
// directory starts, and the archive with a plain directory is 288 bytes long.
std::vector<Member> sampleMembers() {
    return {
        // The first worked example of the stream format.
        compressedMember("UPDATE.INI", ascii("ABCABCABCABCD"),
                         {0x00, 0xF0, 0x35, 0xE4, 0x41, 0x42, 0x43, 0x01, 0x44, 0xFF}, kTime2000),
        plainMember("PLAIN.DAT", ascii("stored as it is, 33 bytes long!!!"), kTime2010),
        compressedMember("Twice.txt", ascii("first of two"), literalStream(ascii("first of two")), kTime2000),
        plainMember("TWICE.TXT", ascii("second of two"), kTime2010),
        plainMember("EMPTY", {}, kTime2010),
    };
}

// A folder of its own under the temporary folder, removed afterwards.
class TempFolder {
  public:
    // The folder's name is fixed, so only one TempFolder may exist at a time: constructing a
    // second would empty the first. Clearing before creating also removes what an interrupted run
    // left behind.
    TempFolder() {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        path_ = std::string(temp) + "archive_reader_test";
        removeAll();
        CreateDirectoryA(path_.c_str(), NULL);
    }
    ~TempFolder() { removeAll(); }
    std::string file(const char* name) const { return path_ + "\\" + name; }

  private:
    // Goes one level deep and knows a single file name inside subfolders, INSIDE.TXT. A test that
    // puts anything else into a subfolder must extend this, because RemoveDirectoryA fails on a
    // folder that is not empty. If the folder does not exist, the search fails and nothing
    // happens.
    void removeAll() {
        std::string pattern = path_ + "\\*";
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::string child = path_ + "\\" + found.cFileName;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (strcmp(found.cFileName, ".") && strcmp(found.cFileName, "..")) {
                        DeleteFileA((child + "\\INSIDE.TXT").c_str());
                        RemoveDirectoryA(child.c_str());
                    }
                } else {
                    // DeleteFileA refuses read-only files, so the attribute is cleared first.
                    SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileA(child.c_str());
                }
            } while (FindNextFileA(search, &found));
            // The search handle must be closed before the folder is removed, since an open search
            // keeps the folder in use.
            FindClose(search);
        }
        RemoveDirectoryA(path_.c_str());
    }
    std::string path_;
};

bool writeBytes(const std::string& path, const Bytes& bytes) {
    return writeFileWithTime(path.c_str(), bytes.data(), (uint32_t)bytes.size(), NULL);
}

// Gives an empty result both for an empty file and for one that can't be opened, so tests that
// must tell these apart check the file's attributes or times as well.
Bytes readBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return {};
    Bytes bytes(GetFileSize(file, NULL));
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), (DWORD)bytes.size(), &read, NULL);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

bool sameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The ASSERT lines leave only this helper when they fail. The calling test goes on with its next
// statement.
void expectAllTimes(const std::string& path, const FILETIME& expected) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME created, accessed, written;
    ASSERT_TRUE(GetFileTime(file, &created, &accessed, &written));
    CloseHandle(file);
    EXPECT_TRUE(sameTime(created, expected));
    EXPECT_TRUE(sameTime(accessed, expected));
    EXPECT_TRUE(sameTime(written, expected));
}

TEST(LoadResourceBytes, ReturnsTheResourceBytesAndTheirSize) {
    // kernel32 carries a version resource: its block starts with its
    // length, then the key "VS_VERSION_INFO" in UTF-16 at offset 6.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    uint32_t size = 0;
    const uint8_t* bytes = loadResourceBytes(kernel, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16), &size);
    ASSERT_NE(bytes, nullptr);
    // The block's length is its first 16-bit word, low byte first, which gives a size to compare
    // with that does not come from the function under test.
    EXPECT_EQ(size, (uint32_t)(bytes[0] | (bytes[1] << 8)));
    // 30 bytes are the 15 UTF-16 characters of the key, without the terminating zero.
    EXPECT_EQ(memcmp(bytes + 6, L"VS_VERSION_INFO", 30), 0);

    // A marker value shows that a failed lookup leaves the caller's size alone.
    uint32_t untouched = 0xABCD;
    EXPECT_EQ(loadResourceBytes(GetModuleHandleA(NULL), MAKEINTRESOURCEA(102), "UPDATE", &untouched), nullptr);
    EXPECT_EQ(untouched, 0xABCDu);
}

TEST(OpenArchive, MemoryAndFileFormsGiveTheHeaderAndTheEntries) {
    TempFolder folder;
    const Bytes plain = archiveOf(sampleMembers(), false);
    const Bytes compressed = archiveOf(sampleMembers(), true);
    ASSERT_TRUE(writeBytes(folder.file("PLAIN.ZR4"), plain));
    ASSERT_TRUE(writeBytes(folder.file("PACKED.ZR4"), compressed));

    // Two bytes of the offset are enough while the sample archive stays below 64 KB; here it is
    // 128.
    const uint32_t directoryOffset = plain[8] | (plain[9] << 8);
    // Every form must yield the same layout: the 16 header bytes followed directly by the plain
    // entries, whether the directory was stored plain or as a stream.
    Bytes expected(plain.begin(), plain.begin() + 16);
    expected.insert(expected.end(), plain.begin() + directoryOffset, plain.end());

    struct Form {
        const char* name;
        const void* source;
        uint32_t size;
        const Bytes* archive;
    };
    std::string plainPath = folder.file("PLAIN.ZR4"), packedPath = folder.file("PACKED.ZR4");
    // A size of 0 selects the file form, in which source is a path instead of the archive's bytes.
    const Form forms[] = {
        {"memory, plain directory", plain.data(), (uint32_t)plain.size(), &plain},
        {"memory, compressed directory", compressed.data(), (uint32_t)compressed.size(), &compressed},
        {"file, plain directory", plainPath.c_str(), 0, &plain},
        {"file, compressed directory", packedPath.c_str(), 0, &compressed},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        uint8_t* block = openArchive(form.source, form.size);
        ASSERT_NE(block, nullptr);
        // GlobalSize may report more than was asked for, so only a lower bound can be tested.
        EXPECT_GE(GlobalSize(block), expected.size());
        // The header is compared with the form's own archive because the word at 4 differs: it
        // stays 1 for a compressed directory even though the entries in the block are unpacked.
        Bytes header(form.archive->begin(), form.archive->begin() + 16);
        EXPECT_EQ(Bytes(block, block + 16), header);
        EXPECT_EQ(Bytes(block + 16, block + expected.size()), Bytes(expected.begin() + 16, expected.end()));
        // The block belongs to the caller, who releases it with GlobalFree.
        GlobalFree(block);
    }
}

TEST(OpenArchive, RefusesWhatIsNoArchiveOrReachesOutsideIt) {
    TempFolder folder;
    const Bytes good = archiveOf(sampleMembers(), false);
    struct Case {
        const char* name;
        Bytes archive;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter_than_a_header", Bytes(good.begin(), good.begin() + 15)});
    cases.push_back({"wrong_magic", good});
    cases.back().archive[0] = 'X';
    cases.push_back({"directory_cut_short", Bytes(good.begin(), good.end() - 1)});
    cases.push_back({"directory_offset_past_the_end", good});
    putLe32(cases.back().archive, 8, (uint32_t)good.size() + 16);
    cases.push_back({"too_many_entries", good});
    // Chosen for 32-bit overflow: 0x7FFFFFFF entries of 32 bytes wrap to 0xFFFFFFE0, and adding
    // the directory offset 128 wraps again to 96, which would seem to lie inside the 288 bytes.
    putLe32(cases.back().archive, 12, 0x7FFFFFFF);
    Bytes packed = archiveOf(sampleMembers(), true);
    // The sample directory's 160 literals fill five control words exactly, so the last byte of the
    // archive is the end code's 255. All entries are intact and only the end of the stream is
    // missing.
    cases.push_back({"compressed_directory_cut_short", Bytes(packed.begin(), packed.end() - 1)});
    cases.push_back({"compressed_directory_one_entry_short", packed});
    // The stream is valid but unpacks to 160 bytes, while six entries would need 192.
    putLe32(cases.back().archive, 12, (uint32_t)sampleMembers().size() + 1);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.file("BAD.ZR4");
        ASSERT_TRUE(writeBytes(path, c.archive));
        EXPECT_EQ(openArchive(c.archive.data(), (uint32_t)c.archive.size()), nullptr);
        EXPECT_EQ(openArchive(path.c_str(), 0), nullptr);
    }
    EXPECT_EQ(openArchive(folder.file("MISSING.ZR4").c_str(), 0), nullptr);
}

// An archive opened from its bytes, as the update step opens its own.
class ExtractArchiveMember : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        // The caption is set after the reset so that it is in place when a test runs; the message
        // tests expect it on their boxes.
        lstrcpyA(g_state.setupCaption, "Archive Test");
        open(archiveOf(sampleMembers(), false));
    }
    void TearDown() override {
        if (opened_.directory != NULL) GlobalFree(opened_.directory);
    }
    // May be called again within a test to swap the archive; the former directory block is freed
    // first. opened_.bytes points into archive_, so the move has to come before data() is taken,
    // and archive_ must not be changed while opened_ is in use.
    void open(Bytes archive) {
        if (opened_.directory != NULL) GlobalFree(opened_.directory);
        archive_ = std::move(archive);
        opened_.bytes = archive_.data();
        opened_.size = (uint32_t)archive_.size();
        opened_.directory = openArchive(archive_.data(), (uint32_t)archive_.size());
        ASSERT_NE(opened_.directory, nullptr);
    }

    Bytes archive_;
    OpenedArchive opened_ = {};
    TempFolder folder_;
};

TEST_F(ExtractArchiveMember, WritesTheMemberWithItsTimeWhateverTheCaseOfTheName) {
    struct Case {
        const char* request;
        Bytes content;
        FILETIME time;
    };
    const Case cases[] = {
        {"update.ini", ascii("ABCABCABCABCD"), kTime2000},                    // compressed
        {"Plain.Dat", ascii("stored as it is, 33 bytes long!!!"), kTime2010}, // plain
        {"twice.TXT", ascii("first of two"), kTime2000},                      // the first equal name
        {"EMPTY", {}, kTime2010},
    };
    MessageBoxCatcher catcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // All cases write to the same path, so each one after the first replaces the file before
        // it. Going from 33 bytes to 12 and then to none would reveal a leftover tail.
        std::string path = folder_.file("OUT.BIN");
        ASSERT_TRUE(extractArchiveMember(opened_, c.request, path.c_str()));
        expectAllTimes(path, c.time); // before reading, which may move the access time
        EXPECT_EQ(readBytes(path), c.content);
    }
    EXPECT_TRUE(catcher.boxes().empty());
}

TEST_F(ExtractArchiveMember, ReplacesAReadOnlyFile) {
    std::string path = folder_.file("READONLY.INI");
    // The old content is longer than the 13 bytes that replace it, so a file that was overwritten
    // but not cut would fail the comparison.
    ASSERT_TRUE(writeBytes(path, ascii("an older and longer file that is read-only")));
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(extractArchiveMember(opened_, "UPDATE.INI", path.c_str()));
    EXPECT_FALSE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY);
    expectAllTimes(path, kTime2000);
    EXPECT_EQ(readBytes(path), ascii("ABCABCABCABCD"));
}

TEST_F(ExtractArchiveMember, LeavesAFolderAloneWithoutAMessage) {
    std::string path = folder_.file("UPDATE.INI");
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), NULL));
    // The file inside shows that the folder was neither emptied nor replaced. Its name is the one
    // TempFolder deletes from subfolders.
    ASSERT_TRUE(writeBytes(path + "\\INSIDE.TXT", ascii("kept")));
    MessageBoxCatcher catcher;
    EXPECT_FALSE(extractArchiveMember(opened_, "UPDATE.INI", path.c_str()));
    EXPECT_TRUE(catcher.boxes().empty());
    DWORD attributes = GetFileAttributesA(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(readBytes(path + "\\INSIDE.TXT"), ascii("kept"));
}

TEST_F(ExtractArchiveMember, ReportsAMissingMember) {
    std::vector<CaughtBox> boxes;
    std::string path = folder_.file("NOPE.TXT");
    {
        MessageBoxCatcher catcher;
        EXPECT_FALSE(extractArchiveMember(opened_, "NOPE.TXT", path.c_str()));
        // A name that is only the beginning of a member's name must not match.
        EXPECT_FALSE(extractArchiveMember(opened_, "UPDATE.IN", path.c_str()));
        // With no members the archive is just its 16-byte header, and open() requires that this
        // still opens. The failure must come from the lookup.
        open(archiveOf({}, false)); // an archive without members
        EXPECT_FALSE(extractArchiveMember(opened_, "UPDATE.INI", path.c_str()));
        // The boxes are copied out so that they can be checked after the catcher is gone.
        boxes = catcher.boxes();
    }
    ASSERT_EQ(boxes.size(), 3u);
    for (const CaughtBox& box : boxes) {
        EXPECT_EQ(box.text, "Can't Find File in Resource !!");
        EXPECT_EQ(box.caption, "Archive Test");
    }
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

uint64_t g_freeBytes; // PLAIN.DAT needs 33 bytes

// Stands in for GetDiskFreeSpaceExA. It ignores the path and reports the same figure as available
// to the caller and as free in total, so a test does not depend on which of the two is used.
BOOL WINAPI fakeFreeSpace(LPCSTR, PULARGE_INTEGER available, PULARGE_INTEGER total, PULARGE_INTEGER free) {
    available->QuadPart = g_freeBytes;
    total->QuadPart = 1 << 20;
    free->QuadPart = g_freeBytes;
    return TRUE;
}

// The flag is set together with the pointer so that the fake counts as the result of a finished
// lookup.
void fakeTheFreeSpace(uint64_t bytes) {
    g_freeBytes = bytes;
    g_seams.getDiskFreeSpaceEx = fakeFreeSpace;
    g_seams.getDiskFreeSpaceExLookedUp = true;
}

TEST_F(ExtractArchiveMember, WritesAMemberThatFillsTheFreeSpaceExactly) {
    // The boundary case: 33 bytes free for a member of 33 bytes must be enough.
    fakeTheFreeSpace(33);
    std::string path = folder_.file("PLAIN.DAT");
    MessageBoxCatcher catcher;
    EXPECT_TRUE(extractArchiveMember(opened_, "PLAIN.DAT", path.c_str()));
    EXPECT_TRUE(catcher.boxes().empty());
    EXPECT_EQ(readBytes(path), ascii("stored as it is, 33 bytes long!!!"));
}

TEST_F(ExtractArchiveMember, ReportsTheShortfallOfFreeSpace) {
    fakeTheFreeSpace(30);
    std::string path = folder_.file("PLAIN.DAT");
    std::vector<CaughtBox> boxes;
    {
        MessageBoxCatcher catcher;
        EXPECT_FALSE(extractArchiveMember(opened_, "PLAIN.DAT", path.c_str()));
        // 13 bytes fit into 30.
        EXPECT_TRUE(extractArchiveMember(opened_, "UPDATE.INI", folder_.file("UPDATE.INI").c_str()));
        boxes = catcher.boxes();
    }
    ASSERT_EQ(boxes.size(), 1u);
    // The text names the drive, taken from the first two characters of the path, and the missing
    // amount instead of the member's size: 33 - 30 = 3.
    EXPECT_EQ(boxes[0].text,
              "ディスク容量が足りません。" + path.substr(0, 2) + " ドライブに 3 バイトの空き容量が必要です");
    EXPECT_EQ(boxes[0].caption, "Archive Test");
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ExtractArchiveMember, RefusesADamagedMemberWithoutWriting) {
    std::vector<Member> members = sampleMembers();
    // Byte 3 is the top byte of the little-endian control word, so it holds the first eight flags.
    // Changing 0xE4 to 0 turns the leading 1 of a literal into the 0 of a match. The sizes stay
    // the same and the directory is untouched, so the archive still opens and only the extraction
    // fails.
    members[0].stored[3] = 0x00; // the first token becomes a match with nothing before it
    open(archiveOf(members, false));
    std::string path = folder_.file("UPDATE.INI");
    MessageBoxCatcher catcher;
    EXPECT_FALSE(extractArchiveMember(opened_, "UPDATE.INI", path.c_str()));
    EXPECT_TRUE(catcher.boxes().empty());
    // No file may remain at the destination when decoding fails, not even an empty one.
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WriteFileWithTime, CreatesOrReplacesTheFileAndStampsTheTime) {
    TempFolder folder;
    std::string path = folder.file("DATA.BIN");
    const Bytes longer = ascii("a first version, longer than the second");
    ASSERT_TRUE(writeFileWithTime(path.c_str(), longer.data(), (uint32_t)longer.size(), &kTime2010));
    expectAllTimes(path, kTime2010);
    EXPECT_EQ(readBytes(path), longer);

    // The second write is shorter and its time is earlier than the first, so neither an old tail
    // nor a kept timestamp can pass.
    const Bytes shorter = ascii("second");
    ASSERT_TRUE(writeFileWithTime(path.c_str(), shorter.data(), (uint32_t)shorter.size(), &kTime2000));
    expectAllTimes(path, kTime2000);
    EXPECT_EQ(readBytes(path), shorter);

    // Without a time the file keeps the time of its writing.
    ASSERT_TRUE(writeFileWithTime(path.c_str(), shorter.data(), (uint32_t)shorter.size(), NULL));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    FILETIME written;
    ASSERT_TRUE(GetFileTime(file, NULL, NULL, &written));
    CloseHandle(file);
    // The file was last stamped 2000, so a high part above that of 2010 can only come from the new
    // write. This relies on the machine's clock being later than 2010.
    EXPECT_GT(written.dwHighDateTime, kTime2010.dwHighDateTime);

    // Missing parent folders are not created; the call reports failure.
    EXPECT_FALSE(writeFileWithTime(folder.file("NO_FOLDER\\DATA.BIN").c_str(), shorter.data(), 6, NULL));
}

} // namespace
