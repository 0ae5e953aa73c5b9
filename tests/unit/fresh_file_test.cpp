// A file written whole under a fresh name and only then renamed over its
// name: what the name holds at the rename, what a failure leaves, the tries
// at a file another program holds, and the read-only retry that only
// Windows needs.
#include "common/common.h"
#include "config/setup_state.h"
#include "file_information_seam.h"
#include "file_text.h"
#include "unix_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const char kOldBytes[] = "the old file, whole\r\n";

class FreshFile : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSetupState();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        base_ = std::string(temp) + "fresh-" + std::to_string(GetCurrentProcessId()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CreateDirectoryA(base_.c_str(), NULL);
    }
    void TearDown() override { resetSetupState(); }
    std::string path(const std::string& relative) const { return base_ + "\\" + relative; }
    // The names in the folder, sorted.
    std::vector<std::string> names(const std::string& folder = "") const {
        std::vector<std::string> found;
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA(((folder.empty() ? base_ : path(folder)) + "\\*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE) return found;
        do
            if (strcmp(entry.cFileName, ".") != 0 && strcmp(entry.cFileName, "..") != 0)
                found.push_back(entry.cFileName);
        while (FindNextFileA(search, &entry));
        FindClose(search);
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string base_;
};

// More than one buffer of any layer below, none of it repeating in step.
std::string payload() {
    std::string bytes(300001, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (char)(i * 7 + i / 251);
    return bytes;
}

// The whole of an open file, read through its handle from its start.
std::string bytesThrough(HANDLE file) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        OVERLAPPED at = {};
        at.Offset = (DWORD)bytes.size();
        DWORD count = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &count, &at) || count == 0) break;
        bytes.append(buffer, count);
    }
    return bytes;
}

bool writeByName(const char* path, const std::string& bytes) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, NULL) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

// The ways a file is written in place of its name: from bytes in memory,
// and by a component that saves only by a name of its own.
struct Writer {
    const char* name;
    bool (*write)(const std::string& path, const std::string& bytes);
};

bool fromMemory(const std::string& path, const std::string& bytes) {
    return writeFileInPlaceOf(path.c_str(), bytes.data(), (uint32_t)bytes.size(), NULL);
}

bool savedByName(const std::string& path, const std::string& bytes) {
    return saveFileInPlaceOf(
        path.c_str(), [](const char* fresh, void* context) { return writeByName(fresh, *(std::string*)context); },
        (void*)&bytes);
}

const Writer kWriters[] = {{"from memory", fromMemory}, {"saved by name", savedByName}};

// A file created in place of its name and held open while it is written.
bool heldOpen(const std::string& path, const std::string& bytes) {
    HANDLE file = createFileInPlaceOf(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, NULL) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

// The writers above, and the file held open.
const Writer kEveryWriter[] = {{"from memory", fromMemory}, {"saved by name", savedByName}, {"held open", heldOpen}};

TEST_F(FreshFile, AtTheRenameTheNewFileHoldsEveryByteAndTheOldOneIsWhole) {
    const std::string bytes = payload();
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        writeFile(path("DATA.BIN"), kOldBytes);
        FileInformationSeam seam;
        int renames = 0, flushes = 0, flushesBeforeRename = -1;
        std::string atRename, oldAtRename, target;
        seam.onFlush = [&](HANDLE file) {
            ++flushes;
            return FlushFileBuffers(file);
        };
        seam.onSet = [&](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
            if (kind == FileRenameInfo) {
                ++renames;
                flushesBeforeRename = flushes;
                atRename = bytesThrough(file);
                oldAtRename = readFile(path("DATA.BIN"));
                target = renameTarget(information);
            }
            return SetFileInformationByHandle(file, kind, information, size);
        };
        ASSERT_TRUE(writer.write(path("DATA.BIN"), bytes));
        EXPECT_EQ(1, renames);
        EXPECT_EQ(1, flushesBeforeRename) << "renamed before its bytes were flushed to the disc";
        EXPECT_EQ(bytes.size(), atRename.size());
        EXPECT_TRUE(bytes == atRename) << "the fresh file was not whole at its rename";
        EXPECT_EQ(kOldBytes, oldAtRename);
        EXPECT_EQ(path("DATA.BIN"), target);
        EXPECT_TRUE(readFile(path("DATA.BIN")) == bytes);
        EXPECT_EQ(std::vector<std::string>{"DATA.BIN"}, names());
    }
}

TEST_F(FreshFile, AFailureAtAnyStepLeavesTheOldFileAndNoFreshOne) {
    // A page the write cannot read from.
    void* unreadable = VirtualAlloc(NULL, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    ASSERT_NE(nullptr, unreadable);
    static void* s_unreadable;
    s_unreadable = unreadable;
    static const FILETIME kTime = {0x12345678, 0x01D00000};
    auto refuseKind = [](FILE_INFO_BY_HANDLE_CLASS refused) {
        return [refused](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
            if (kind == refused) return refuse(ERROR_WRITE_PROTECT);
            return SetFileInformationByHandle(file, kind, information, size);
        };
    };
    // Two classes no writer sets stand for no refusal and for a refused
    // flush.
    const FILE_INFO_BY_HANDLE_CLASS kNothingRefused = MaximumFileInfoByHandleClass;
    const FILE_INFO_BY_HANDLE_CLASS kFlushRefused = FileIoPriorityHintInfo;
    struct Case {
        const char* name;
        FILE_INFO_BY_HANDLE_CLASS refused;
        bool (*write)(const std::string& path);
    } cases[] = {
        {"the bytes cannot be written", kNothingRefused,
         [](const std::string& p) { return writeFileInPlaceOf(p.c_str(), s_unreadable, 4096, NULL); }},
        {"the time cannot be set", FileBasicInfo,
         [](const std::string& p) { return writeFileInPlaceOf(p.c_str(), "new", 3, &kTime); }},
        {"the flush fails", kFlushRefused, [](const std::string& p) { return fromMemory(p, "new"); }},
        {"the saved file's flush fails", kFlushRefused, [](const std::string& p) { return savedByName(p, "new"); }},
        {"the rename is refused", FileRenameInfo, [](const std::string& p) { return fromMemory(p, "new"); }},
        {"the save fails half-way", kNothingRefused,
         [](const std::string& p) {
             return saveFileInPlaceOf(
                 p.c_str(),
                 [](const char* fresh, void*) {
                     writeByName(fresh, "ne");
                     return false;
                 },
                 NULL);
         }},
        {"the saved file's rename is refused", FileRenameInfo,
         [](const std::string& p) { return savedByName(p, "new"); }},
        {"the held-open file's rename is refused", FileRenameInfo,
         [](const std::string& p) {
             HANDLE file = createFileInPlaceOf(p.c_str(), FILE_ATTRIBUTE_NORMAL);
             if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
             return file != INVALID_HANDLE_VALUE;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("DATA.BIN"), kOldBytes);
        FileInformationSeam seam;
        seam.onSet = refuseKind(c.refused);
        if (c.refused == kFlushRefused) seam.onFlush = [](HANDLE) { return refuse(ERROR_DISK_FULL); };
        EXPECT_FALSE(c.write(path("DATA.BIN")));
        EXPECT_EQ(kOldBytes, readFile(path("DATA.BIN")));
        EXPECT_EQ(std::vector<std::string>{"DATA.BIN"}, names());
        EXPECT_TRUE(seam.pauses.empty()) << "a refusal for good is not waited out";
    }
    VirtualFree(unreadable, 0, MEM_RELEASE);
}

// Another program holds the old file open without delete sharing, as an
// antivirus or indexer does with a file just written: Wine refuses the
// rename over it as Windows does, so the hold is real; only the pauses go
// through the seam, which lets the holder go after a few of them.
TEST_F(FreshFile, AFileHeldOpenIsWaitedForWithinTheBound) {
    for (const Writer& writer : kEveryWriter) {
        for (bool letGo : {true, false}) {
            SCOPED_TRACE(std::string(writer.name) + (letGo ? ", let go" : ", held past the bound"));
            writeFile(path("DATA.BIN"), kOldBytes);
            HANDLE held = CreateFileA(path("DATA.BIN").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                      OPEN_EXISTING, 0, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, held);
            FileInformationSeam seam;
            seam.onPause = [&](DWORD) {
                if (letGo && seam.pauses.size() == 3) {
                    CloseHandle(held);
                    held = INVALID_HANDLE_VALUE;
                }
            };
            EXPECT_EQ(letGo, writer.write(path("DATA.BIN"), "new"));
            if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
            EXPECT_EQ(letGo ? "new" : kOldBytes, readFile(path("DATA.BIN")));
            EXPECT_EQ(std::vector<std::string>{"DATA.BIN"}, names());
            if (letGo) {
                EXPECT_EQ(3u, seam.pauses.size()) << "tried again at once when let go";
            } else {
                // About five seconds in short pauses, counted rather than timed.
                EXPECT_GE(seam.pausedMilliseconds(), 4000u);
                EXPECT_LE(seam.pausedMilliseconds(), 6000u);
                EXPECT_GE(seam.pauses.size(), 20u);
            }
        }
    }
}

// The write fails for good at the rename, and a scanner looks at the fresh
// file just then: its deletion is refused as long as the scanner holds it
// (Wine refuses a deletion of a held file as Windows does; the refusals
// come from the seam so that the scanner lets go after a known number of
// pauses). The fresh file is discarded once let go, by every writer.
TEST_F(FreshFile, AFreshFileHeldAtItsDiscardGoesOnceLetGo) {
    for (const Writer& writer : kEveryWriter) {
        SCOPED_TRACE(writer.name);
        writeFile(path("DATA.BIN"), kOldBytes);
        FileInformationSeam seam;
        int discardRefusals = 0;
        seam.onSet = [&](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
            if (kind == FileRenameInfo) return refuse(ERROR_WRITE_PROTECT);
            if (kind == FileDispositionInfo && discardRefusals < 3) {
                ++discardRefusals;
                return refuse(ERROR_SHARING_VIOLATION);
            }
            return SetFileInformationByHandle(file, kind, information, size);
        };
        EXPECT_FALSE(writer.write(path("DATA.BIN"), "new"));
        EXPECT_EQ(3, discardRefusals);
        EXPECT_EQ(3u, seam.pauses.size());
        EXPECT_EQ(kOldBytes, readFile(path("DATA.BIN")));
        EXPECT_EQ(std::vector<std::string>{"DATA.BIN"}, names());
    }
}

// Which refusals are waited out: the three a held file gives, and no other.
// Another program's handle refuses the rename as a read-only attribute
// does; the attribute taken in case it was that goes back on the file the
// write could not replace.
TEST_F(FreshFile, AReadOnlyFileHeldPastTheBoundKeepsItsAttribute) {
    writeFile(path("DATA.BIN"), kOldBytes);
    ASSERT_TRUE(SetFileAttributesA(path("DATA.BIN").c_str(), FILE_ATTRIBUTE_READONLY));
    HANDLE held = CreateFileA(path("DATA.BIN").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    FileInformationSeam seam;
    EXPECT_FALSE(fromMemory(path("DATA.BIN"), "new"));
    CloseHandle(held);
    DWORD attributes = GetFileAttributesA(path("DATA.BIN").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) << attributes;
    SetFileAttributesA(path("DATA.BIN").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(kOldBytes, readFile(path("DATA.BIN")));
}

TEST_F(FreshFile, OnlyTheErrorsOfAHeldFileAreTriedAgain) {
    struct Case {
        DWORD error;
        bool waited;
    } cases[] = {{ERROR_SHARING_VIOLATION, true}, {ERROR_ACCESS_DENIED, true}, {ERROR_LOCK_VIOLATION, true},
                 {ERROR_WRITE_PROTECT, false},    {ERROR_DISK_FULL, false},    {ERROR_INVALID_PARAMETER, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        writeFile(path("DATA.BIN"), kOldBytes);
        FileInformationSeam seam;
        int refusals = 0;
        seam.onSet = [&](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
            if (kind == FileRenameInfo && refusals < 2) {
                ++refusals;
                return refuse(c.error);
            }
            return SetFileInformationByHandle(file, kind, information, size);
        };
        EXPECT_EQ(c.waited, fromMemory(path("DATA.BIN"), "new"));
        EXPECT_EQ(c.waited ? "new" : kOldBytes, readFile(path("DATA.BIN")));
        EXPECT_EQ(c.waited ? 2u : 0u, seam.pauses.size());
        EXPECT_EQ(std::vector<std::string>{"DATA.BIN"}, names());
    }

    // A folder at the name refuses the rename with access denied as well,
    // and for good: it is not waited for.
    ASSERT_TRUE(CreateDirectoryA(path("FOLDER").c_str(), NULL));
    FileInformationSeam seam;
    EXPECT_FALSE(fromMemory(path("FOLDER"), "new"));
    EXPECT_TRUE(seam.pauses.empty());
    EXPECT_EQ((std::vector<std::string>{"DATA.BIN", "FOLDER"}), names());
}

// Windows refuses a rename over a read-only file with access denied; Wine
// renames over it, so without the seam the attribute's taking and the
// second rename never run. The seam refuses the rename while the name is
// read-only as Windows sees it: a plain file or a hard link (whose
// attribute is the file's, shared with its other names), never a symbolic
// link, which has attributes of its own.
TEST_F(FreshFile, OnWindowsAReadOnlyFileIsReplacedAndALinkedFileNeverTouched) {
    enum class Planted { ReadOnlyFile, HardLink, SymbolicLink };
    struct Case {
        const char* name;
        Planted planted;
        bool written;
    } cases[] = {{"a read-only file", Planted::ReadOnlyFile, true},
                 {"a hard link to a read-only file", Planted::HardLink, false},
                 {"a symbolic link to a read-only file", Planted::SymbolicLink, true}};
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ", " + c.name);
            std::string name = path("DATA.BIN"), victim = path("VICTIM.TXT");
            writeFile(victim, kOldBytes);
            ASSERT_TRUE(SetFileAttributesA(victim.c_str(), FILE_ATTRIBUTE_READONLY));
            switch (c.planted) {
            case Planted::ReadOnlyFile: ASSERT_TRUE(MoveFileA(victim.c_str(), name.c_str())); break;
            case Planted::HardLink: ASSERT_TRUE(CreateHardLinkA(name.c_str(), victim.c_str(), NULL)); break;
            case Planted::SymbolicLink: ASSERT_TRUE(plantSymbolicLink(name, victim)); break;
            }

            FileInformationSeam seam;
            int refused = 0;
            seam.onSet = [&](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
                DWORD attributes = kind == FileRenameInfo ? GetFileAttributesA(renameTarget(information).c_str()) : 0;
                if (kind == FileRenameInfo && c.planted != Planted::SymbolicLink &&
                    attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
                    ++refused;
                    return refuse(ERROR_ACCESS_DENIED);
                }
                return SetFileInformationByHandle(file, kind, information, size);
            };
            EXPECT_EQ(c.written, writer.write(name, "new"));
            if (c.planted != Planted::SymbolicLink) {
                EXPECT_GE(refused, 1) << "the seam never refused";
            }
            if (c.planted == Planted::ReadOnlyFile) {
                EXPECT_EQ("new", readFile(name));
                EXPECT_EQ(std::vector<std::string>{"DATA.BIN"}, names());
            } else {
                // The file the link leads to keeps its bytes and attribute.
                EXPECT_EQ(kOldBytes, readFile(victim));
                EXPECT_TRUE(GetFileAttributesA(victim.c_str()) & FILE_ATTRIBUTE_READONLY);
                EXPECT_EQ(c.written ? "new" : kOldBytes, readFile(name));
                EXPECT_EQ((std::vector<std::string>{"DATA.BIN", "VICTIM.TXT"}), names());
            }
            for (const std::string& file : {name, victim}) {
                SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(file.c_str());
            }
        }
    }
}

// A file of no attribute but read-only reads back as exactly that on
// Windows; Wine always adds the archive attribute, so the value left after
// taking read-only is never 0 there. 0 in a set of the basic information
// means "leave the attributes as they are", so without the normal
// attribute in its place the file would stay read-only. The seam makes the
// read answer as Windows does.
TEST_F(FreshFile, TakingReadOnlyFromAFileOfNoOtherAttributeSetsTheNormalOne) {
    struct Case {
        DWORD read, set;
    } cases[] = {{FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_NORMAL},
                 {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE},
                 {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        writeFile(path("DATA.BIN"), kOldBytes);
        ASSERT_TRUE(SetFileAttributesA(path("DATA.BIN").c_str(), FILE_ATTRIBUTE_READONLY));
        FileInformationSeam seam;
        seam.onGet = [&](HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
            BOOL read = GetFileInformationByHandle(file, information);
            information->dwFileAttributes = c.read;
            return read;
        };
        std::vector<DWORD> set;
        seam.onSet = [&](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
            if (kind == FileBasicInfo) set.push_back(((FILE_BASIC_INFO*)information)->FileAttributes);
            return SetFileInformationByHandle(file, kind, information, size);
        };
        EXPECT_TRUE(clearReadOnlyOfPlainFile(path("DATA.BIN").c_str()));
        EXPECT_EQ(std::vector<DWORD>{c.set}, set);
        SetFileAttributesA(path("DATA.BIN").c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    // And the whole way as Windows goes it: the rename refused while the
    // file is read-only, the attribute read as read-only alone.
    writeFile(path("DATA.BIN"), kOldBytes);
    ASSERT_TRUE(SetFileAttributesA(path("DATA.BIN").c_str(), FILE_ATTRIBUTE_READONLY));
    FileInformationSeam seam;
    seam.onGet = [](HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
        BOOL read = GetFileInformationByHandle(file, information);
        information->dwFileAttributes &= FILE_ATTRIBUTE_READONLY;
        return read;
    };
    seam.onSet = [&](HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
        if (kind == FileRenameInfo && (GetFileAttributesA(path("DATA.BIN").c_str()) & FILE_ATTRIBUTE_READONLY))
            return refuse(ERROR_ACCESS_DENIED);
        return SetFileInformationByHandle(file, kind, information, size);
    };
    EXPECT_TRUE(fromMemory(path("DATA.BIN"), "new"));
    EXPECT_EQ("new", readFile(path("DATA.BIN")));
    EXPECT_EQ(std::vector<std::string>{"DATA.BIN"}, names());
}

// What runs ended between a write and its rename left beside the name goes
// with the next write of it, by each writer; a name of another form, a
// fresh name of another file, a fresh file a writer still holds, and the
// file a link planted at a fresh name leads to all stay.
TEST_F(FreshFile, AWriteRemovesTheFreshFilesEndedRunsLeftBesideItsName) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const std::string folder = std::string("w-") + (writer.write == fromMemory ? "memory" : "saved");
        ASSERT_TRUE(CreateDirectoryA(path(folder).c_str(), NULL));
        auto in = [&](const std::string& name) { return path(folder + "\\" + name); };
        writeFile(in("DATA.BIN"), kOldBytes);
        for (const char* left : {"DATA.BIN.00000108.0", "DATA.BIN.00000108.1", "DATA.BIN.0000abcd.63"})
            writeFile(in(left), "new, whole, not renamed");
        for (const char* other : {"DATA.BIN.00000108.00", "DATA.BIN.bak", "DATA.BIN.0000108.0", "OTHER.BIN.00000108.0"})
            writeFile(in(other), "another file");
        writeFile(path("VICTIM.TXT"), "the victim's bytes");
        ASSERT_TRUE(plantSymbolicLink(in("DATA.BIN.00000109.0"), path("VICTIM.TXT")));
        writeFile(in("DATA.BIN.0000beef.0"), "another writer's, still at work");
        HANDLE heldByWriter = CreateFileA(in("DATA.BIN.0000beef.0").c_str(), GENERIC_WRITE | DELETE, 0, NULL,
                                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, heldByWriter);

        EXPECT_TRUE(writer.write(in("DATA.BIN"), "new"));
        CloseHandle(heldByWriter);
        EXPECT_EQ("new", readFile(in("DATA.BIN")));
        EXPECT_EQ("the victim's bytes", readFile(path("VICTIM.TXT")));
        std::vector<std::string> left = names(folder);
        left.erase(std::remove(left.begin(), left.end(), "DATA.BIN.00000109.0"), left.end());
        EXPECT_EQ((std::vector<std::string>{"DATA.BIN", "DATA.BIN.00000108.00", "DATA.BIN.0000108.0",
                                            "DATA.BIN.0000beef.0", "DATA.BIN.bak", "OTHER.BIN.00000108.0"}),
                  left);
    }
}

} // namespace
