// zr4tool: builds, lists and unpacks ZR4 archives on the build machine.
//
//   zr4tool pack [--compress-directory] [--greedy] OUT.zr4 FOLDER
//   zr4tool list ARCHIVE
//   zr4tool extract ARCHIVE OUTDIR
//   zr4tool stats FILE...
//   zr4tool run-from-swap PROGRAM
//   zr4tool --help
//
// ARCHIVE is an archive file or a built SETUP.EXE (any program file),
// whose archive is its resource UPDATE 102. pack takes the regular files directly in FOLDER, sorted by name so that
// the archive is reproducible, with their modification times as FILETIMEs.
// Names are UTF-8 on this machine and code page 932 in the archive, as the
// setup compares them: pack converts them there, list and extract back.
// stats compresses each file with both parsers and reports the gain of the
// optimal parse over the greedy one. run-from-swap marks a built program
// IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP in place (its checksum written again):
// started from a disc, Windows then runs it from the swap file, not from
// whichever disc of a set is in the drive.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive_writer/archive_builder.h"
#include "archive/archive_format.h"
#include "check/pe_file.h"
#include "archive_writer/pe_header.h"
#include "archive_writer/stream_encoder.h"

namespace fs = std::filesystem;

namespace {

// 100-nanosecond units from 1 January 1601 to 1 January 1970.
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000;
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

ArchiveFileTime fileTimeFromUnix(const struct timespec& t) {
    int64_t units = kFileTimeUnixEpoch + int64_t(t.tv_sec) * kFileTimeUnitsPerSecond + t.tv_nsec / 100;
    if (units < 0) units = 0;
    return ArchiveFileTime{uint32_t(uint64_t(units)), uint32_t(uint64_t(units) >> 32)};
}

struct timespec unixFromFileTime(const ArchiveFileTime& t) {
    int64_t units = int64_t((uint64_t(t.highDateTime) << 32) | t.lowDateTime) - kFileTimeUnixEpoch;
    struct timespec result;
    int64_t seconds = units / kFileTimeUnitsPerSecond;
    int64_t rest = units % kFileTimeUnitsPerSecond;
    if (rest < 0) {
        rest += kFileTimeUnitsPerSecond;
        --seconds;
    }
    result.tv_sec = time_t(seconds);
    result.tv_nsec = long(rest * 100);
    return result;
}

bool readWholeFile(const fs::path& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeWholeFile(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return bool(out.flush());
}

// TEXT from one character set into another; false when it holds a
// character the other cannot write (or is not valid in its own).
bool convertText(const std::string& text, const char* from, const char* to, std::string* out) {
    iconv_t converter = iconv_open(to, from);
    if (converter == (iconv_t)-1) return false;
    std::string result(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size(), outLeft = result.size();
    char* outAt = &result[0];
    bool ok = iconv(converter, &in, &inLeft, &outAt, &outLeft) != (size_t)-1 && inLeft == 0;
    iconv_close(converter);
    if (!ok) return false;
    result.resize(result.size() - outLeft);
    *out = result;
    return true;
}

// A name that stays in the folder it is extracted to, on this machine and
// on Windows. Looked at in UTF-8, where no byte of a double-byte character
// passes for a backslash (ソ is 83 5C in code page 932).
bool safeMemberName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// A member's name as this machine writes it (UTF-8), from its code page
// 932 bytes in the archive.
bool localName(const char* memberName, std::string* name) {
    return convertText(memberName, "CP932", "UTF-8", name);
}

int fail(const std::string& message) {
    fprintf(stderr, "zr4tool: %s\n", message.c_str());
    return 1;
}

const char kUsage[] = "usage: zr4tool pack [--compress-directory] [--greedy] OUT.zr4 FOLDER\n"
                      "       zr4tool list ARCHIVE\n"
                      "       zr4tool extract ARCHIVE OUTDIR\n"
                      "       zr4tool stats FILE...\n"
                      "       zr4tool run-from-swap PROGRAM\n"
                      "       zr4tool --help\n"
                      "ARCHIVE: a ZR4 archive, or a built SETUP.EXE whose archive is its resource UPDATE 102\n";

int usage() {
    fputs(kUsage, stderr);
    return 2;
}

double percentOf(size_t part, size_t whole) {
    return whole == 0 ? 0.0 : 100.0 * double(part) / double(whole);
}

struct PackRequest {
    ArchiveBuildOptions options;
    fs::path outPath;
    fs::path folder;
};

// The options and the two operands of pack; false on anything else.
bool readPackArguments(int argc, char** argv, PackRequest* request) {
    std::vector<std::string> operands;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--compress-directory")
            request->options.compressDirectory = true;
        else if (arg == "--greedy")
            request->options.encoder.strategy = ParseStrategy::greedy;
        else if (arg.size() > 1 && arg[0] == '-')
            return false;
        else
            operands.push_back(arg);
    }
    if (operands.size() != 2) return false;
    request->outPath = operands[0];
    request->folder = operands[1];
    return true;
}

// The regular files directly in folder, sorted by name so that the archive
// is reproducible.
bool listPackedFiles(const fs::path& folder, std::vector<fs::path>* files, std::string* error) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) files->push_back(it->path());
    }
    if (ec) {
        *error = "cannot read folder " + folder.string() + ": " + ec.message();
        return false;
    }
    std::sort(files->begin(), files->end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    return true;
}

// The member's name in code page 932, refused where the setup would read
// it as another name.
bool memberNameOf(const fs::path& file, std::string* memberName, std::string* error) {
    const std::string name = file.filename().string();
    if (!convertText(name, "UTF-8", "CP932", memberName)) {
        *error = file.string() + ": the name is not UTF-8 text that code page 932 can write, and the "
                                 "setup reads member names in code page 932";
        return false;
    }
    // The conversion also takes a few characters that code page 932
    // has no place for to a near one: the yen sign to 0x5C, which
    // Windows reads as a backslash. Such a name would come back as
    // another name, or as a path.
    std::string back;
    if (!convertText(*memberName, "CP932", "UTF-8", &back) || back != name || !safeMemberName(back)) {
        *error = file.string() + ": the name does not come back from code page 932 as it is (a character "
                                 "such as the yen sign or the overline becomes a backslash or a tilde there), and the "
                                 "setup reads member names in code page 932; rename it";
        return false;
    }
    if (memberName->size() > kArchiveNameMaxLength) {
        *error = file.string() + ": the name takes " + std::to_string(memberName->size()) +
                 " bytes in code page 932; a member's name holds at most " + std::to_string(kArchiveNameMaxLength);
        return false;
    }
    return true;
}

// One file as a member: its name, its bytes and its modification time.
bool readPackSource(const fs::path& file, ArchiveSource* source, std::string* error) {
    if (!memberNameOf(file, &source->name, error)) return false;
    struct stat info;
    if (stat(file.c_str(), &info) != 0 || !readWholeFile(file, &source->content)) {
        *error = "cannot read " + file.string();
        return false;
    }
    source->fileTime = fileTimeFromUnix(info.st_mtim);
    return true;
}

int pack(int argc, char** argv) {
    PackRequest request;
    if (!readPackArguments(argc, argv, &request)) return usage();
    std::vector<fs::path> files;
    std::string error;
    if (!listPackedFiles(request.folder, &files, &error)) return fail(error);
    std::vector<ArchiveSource> sources;
    for (const fs::path& file : files) {
        ArchiveSource source;
        if (!readPackSource(file, &source, &error)) return fail(error);
        sources.push_back(std::move(source));
    }

    std::vector<uint8_t> archive;
    if (!buildArchive(sources, request.options, &archive, &error)) return fail(error);
    if (!writeWholeFile(request.outPath, archive.data(), archive.size()))
        return fail("cannot write " + request.outPath.string());
    printf("%s: %zu members, %zu bytes\n", request.outPath.string().c_str(), sources.size(), archive.size());
    return 0;
}

struct OpenedArchive {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> directory;
    uint32_t entryCount = 0;
};

// A program file's archive is its resource UPDATE 102 (res/setup.rc).
bool takeArchiveFromProgram(const fs::path& path, std::vector<uint8_t>* bytes, std::string* error) {
    PeResourceSpan span;
    std::string reason;
    switch (findPeResource(bytes->data(), bytes->size(), peResourceNamed("UPDATE"), peResourceNumbered(102), &span,
                           &reason)) {
    case PeResourceLookup::notPe: return true;
    case PeResourceLookup::damaged: *error = path.string() + ": a damaged program file (" + reason + ")"; return false;
    case PeResourceLookup::missing:
        *error = path.string() + ": a program file without an update archive (resource UPDATE 102)";
        return false;
    case PeResourceLookup::found: break;
    }
    bytes->erase(bytes->begin() + ptrdiff_t(span.offset + span.size), bytes->end());
    bytes->erase(bytes->begin(), bytes->begin() + ptrdiff_t(span.offset));
    return true;
}

bool openArchiveFile(const fs::path& path, OpenedArchive* opened, std::string* error) {
    if (!readWholeFile(path, &opened->bytes)) {
        *error = "cannot read " + path.string();
        return false;
    }
    if (!takeArchiveFromProgram(path, &opened->bytes, error)) return false;
    ArchiveHeader header;
    if (!validateArchiveHeader(opened->bytes.data(), opened->bytes.size(), &header)) {
        *error = path.string() + ": neither a ZR4 archive nor a program file, or its header is damaged";
        return false;
    }
    opened->directory.resize(archiveDirectoryBlockSize(header));
    if (!readArchiveDirectory(opened->bytes.data(), opened->bytes.size(), opened->directory.data(),
                              opened->directory.size())) {
        *error = path.string() + ": damaged directory";
        return false;
    }
    opened->entryCount = header.entryCount;
    return true;
}

bool memberOf(const OpenedArchive& opened, uint32_t index, ArchiveMember* member) {
    return archiveMemberAt(opened.directory.data(), opened.directory.size(), opened.bytes.size(), index, member) ==
           MemberLookup::found;
}

std::string formatFileTime(const ArchiveFileTime& t) {
    struct timespec unixTime = unixFromFileTime(t);
    struct tm utc;
    char text[32];
    if (!gmtime_r(&unixTime.tv_sec, &utc) || !strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc)) return "?";
    return text;
}

// The longest name a member holds, in code page 932 bytes.
constexpr size_t kMemberNameColumn = 14;

int list(int argc, char** argv) {
    if (argc != 1) return usage();
    OpenedArchive opened;
    std::string error;
    if (!openArchiveFile(argv[0], &opened, &error)) return fail(error);

    const ArchiveHeader header = loadArchiveHeader(opened.directory.data());
    printf("directory at %" PRIu32 ", %s, %" PRIu32 " members\n", header.directoryOffset,
           (header.flags & kArchiveDirectoryCompressed) ? "compressed" : "plain", header.entryCount);
    printf("%-14s  %-10s  %10s  %10s  %10s  %s\n", "name", "stored as", "offset", "stored", "size", "time (UTC)");
    for (uint32_t i = 0; i < opened.entryCount; ++i) {
        ArchiveMember member;
        if (!memberOf(opened, i, &member)) return fail("member " + std::to_string(i) + " lies outside the archive");
        const ArchiveEntry& e = member.entry;
        std::string name;
        // On a terminal a double-byte character of code page 932 takes two
        // columns and a single byte one, so the name's width there is its
        // length in code page 932, whatever UTF-8 makes of it.
        size_t width = strlen(e.name);
        if (!localName(e.name, &name)) {
            name = std::string(e.name) + " (not code page 932)";
            width = name.size();
        }
        name.append(width < kMemberNameColumn ? kMemberNameColumn - width : 0, ' ');
        printf("%s  %-10s  %10" PRIu32 "  %10" PRIu32 "  %10" PRIu32 "  %s\n", name.c_str(),
               archiveMemberIsCompressed(e) ? "compressed" : "plain", member.offset, e.storedSize, e.unpackedSize,
               formatFileTime(e.fileTime).c_str());
    }
    return 0;
}

int extract(int argc, char** argv) {
    if (argc != 2) return usage();
    OpenedArchive opened;
    std::string error;
    if (!openArchiveFile(argv[0], &opened, &error)) return fail(error);
    const fs::path outDir = argv[1];
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) return fail("cannot create " + outDir.string() + ": " + ec.message());

    for (uint32_t i = 0; i < opened.entryCount; ++i) {
        ArchiveMember member;
        if (!memberOf(opened, i, &member)) return fail("member " + std::to_string(i) + " lies outside the archive");
        const ArchiveEntry& e = member.entry;
        std::string name;
        if (!localName(e.name, &name))
            return fail(std::string("refusing member name '") + e.name + "': not code page 932");
        if (!safeMemberName(name)) return fail("refusing member name '" + name + "'");
        std::vector<uint8_t> content(e.unpackedSize);
        if (!readArchiveMember(opened.bytes.data(), opened.bytes.size(), member, content.data(), content.size()))
            return fail("member " + name + " does not decode");
        const fs::path target = outDir / name;
        if (!writeWholeFile(target, content.data(), content.size())) return fail("cannot write " + target.string());
        struct timespec times[2] = {unixFromFileTime(e.fileTime), unixFromFileTime(e.fileTime)};
        if (utimensat(AT_FDCWD, target.c_str(), times, 0) != 0)
            return fail("cannot set the time of " + target.string());
    }
    return 0;
}

int stats(int argc, char** argv) {
    if (argc < 1) return usage();
    printf("%-24s  %10s  %10s  %10s  %8s  %s\n", "file", "size", "greedy", "optimal", "gain", "optimal time");
    size_t totalSize = 0, totalGreedy = 0, totalOptimal = 0;
    for (int i = 0; i < argc; ++i) {
        std::vector<uint8_t> data;
        if (!readWholeFile(argv[i], &data)) return fail(std::string("cannot read ") + argv[i]);
        EncoderOptions greedy;
        greedy.strategy = ParseStrategy::greedy;
        size_t greedySize = compressStream(data.data(), data.size(), greedy).size();
        auto start = std::chrono::steady_clock::now();
        size_t optimalSize = compressStream(data.data(), data.size()).size();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        printf("%-24s  %10zu  %10zu  %10zu  %7.2f%%  %.2f s\n", fs::path(argv[i]).filename().string().c_str(),
               data.size(), greedySize, optimalSize, 100.0 - percentOf(optimalSize, greedySize), took.count());
        totalSize += data.size();
        totalGreedy += greedySize;
        totalOptimal += optimalSize;
    }
    printf("%-24s  %10zu  %10zu  %10zu  %7.2f%%\n", "total", totalSize, totalGreedy, totalOptimal,
           100.0 - percentOf(totalOptimal, totalGreedy));
    return 0;
}

int runFromSwap(int argc, char** argv) {
    if (argc != 1) return usage();
    const fs::path path = argv[0];
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, &bytes)) return fail("cannot read " + path.string());
    std::string reason;
    if (!addPeCharacteristics(bytes, kPeRemovableRunFromSwap, &reason)) return fail(path.string() + ": " + reason);
    // Whole under another name first, so that no cut program is left.
    const fs::path written = path.string() + ".swap-run";
    if (!writeWholeFile(written, bytes.data(), bytes.size())) return fail("cannot write " + written.string());
    std::error_code ec;
    fs::rename(written, path, ec);
    if (ec) return fail("cannot replace " + path.string() + ": " + ec.message());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        fputs(kUsage, stdout);
        return 0;
    }
    if (command == "pack") return pack(argc - 2, argv + 2);
    if (command == "list") return list(argc - 2, argv + 2);
    if (command == "extract") return extract(argc - 2, argv + 2);
    if (command == "stats") return stats(argc - 2, argv + 2);
    if (command == "run-from-swap") return runFromSwap(argc - 2, argv + 2);
    return usage();
}
