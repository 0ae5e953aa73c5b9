#include "install/install.h"

#include "common/common.h"
#include "common/folder_walk.h"
#include "common/seams.h"

#include <string.h>

static uint64_t sizeOf(DWORD high, DWORD low) {
    return ((uint64_t)high << 32) | low;
}

// A FAT drive keeps a file's last-write time in steps of two seconds, so a
// copy there may carry a time up to two seconds from the disc's.
static const uint64_t kWriteTimeSlack = 2 * 10000000ull;

static bool sameWriteTime(const FILETIME& a, const FILETIME& b) {
    uint64_t first = sizeOf(a.dwHighDateTime, a.dwLowDateTime);
    uint64_t second = sizeOf(b.dwHighDateTime, b.dwLowDateTime);
    return (first > second ? first - second : second - first) <= kWriteTimeSlack;
}

// The shell gives a copied file the last-write time of its source. Wine's
// shell leaves a destination file that another program holds open in place
// and still reports success; only its time (and often its size) shows
// that the file is the old one.
static bool landedAsFile(const char* landed, uint64_t size, const FILETIME& written) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(landed, GetFileExInfoStandard, &data)) return false;
    return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           sizeOf(data.nFileSizeHigh, data.nFileSizeLow) == size && sameWriteTime(data.ftLastWriteTime, written);
}

// The two buffers of a byte comparison, allocated once for an item's walk.
enum : DWORD { kComparedChunk = 1u << 20 };
struct ByteComparison {
    uint8_t* source;
    uint8_t* landed;
};

static HANDLE openToCompare(const char* path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, NULL);
}

// A file of an earlier installation that another program held once the
// copy had begun, sharing it for reading, keeps its name under Wine's
// shell, which reports success; with the disc's size and time it differs
// only in its bytes. Both files are read to their end (size bytes).
static bool sameBytes(const char* source, const char* landed, uint64_t size, const ByteComparison& buffers) {
    HANDLE sourceFile = openToCompare(source);
    HANDLE landedFile = sourceFile != INVALID_HANDLE_VALUE ? openToCompare(landed) : INVALID_HANDLE_VALUE;
    bool same = landedFile != INVALID_HANDLE_VALUE;
    for (uint64_t left = size; same && left > 0;) {
        DWORD chunk = left < kComparedChunk ? (DWORD)left : kComparedChunk;
        DWORD sourceRead = 0, landedRead = 0;
        same = ReadFile(sourceFile, buffers.source, chunk, &sourceRead, NULL) && sourceRead == chunk &&
               ReadFile(landedFile, buffers.landed, chunk, &landedRead, NULL) && landedRead == chunk &&
               memcmp(buffers.source, buffers.landed, chunk) == 0;
        left -= chunk;
    }
    if (landedFile != INVALID_HANDLE_VALUE) CloseHandle(landedFile);
    if (sourceFile != INVALID_HANDLE_VALUE) CloseHandle(sourceFile);
    return same;
}

// With compare, the bytes as well.
static bool landedAsFileOf(const char* source, const char* landed, uint64_t size, const FILETIME& written,
                           const ByteComparison* compare) {
    return landedAsFile(landed, size, written) && (compare == NULL || sameBytes(source, landed, size, *compare));
}

static bool landedAsFolder(const char* landed) {
    DWORD attributes = GetFileAttributesA(landed);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool standsAsEntry(const char* path, const WIN32_FIND_DATAA& entry) {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return landedAsFolder(path);
    return landedAsFile(path, sizeOf(entry.nFileSizeHigh, entry.nFileSizeLow), entry.ftLastWriteTime);
}

static BOOL nextEntry(HANDLE search, WIN32_FIND_DATAA* entry) {
    if (g_seams.findNextFile != NULL) return g_seams.findNextFile(search, entry);
    return FindNextFileA(search, entry);
}

struct FolderTally {
    const ByteComparison* compare;
    CopyTally* tally;
};

static WalkStep tallyEntry(const WalkEntry& entry, void* context) {
    FolderTally& walked = *(FolderTally*)context;
    if (entry.path == NULL || (entry.mirrorFolder != NULL && entry.mirrorPath == NULL)) return kWalkStop;
    bool whole = entry.mirrorPath == NULL || standsAsEntry(entry.mirrorPath, entry.found);
    if (!(entry.found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        uint64_t size = sizeOf(entry.found.nFileSizeHigh, entry.found.nFileSizeLow);
        walked.tally->bytes += size;
        ++walked.tally->files;
        whole = whole && (entry.mirrorPath == NULL || walked.compare == NULL ||
                          sameBytes(entry.path, entry.mirrorPath, size, *walked.compare));
    }
    return whole ? kWalkOn : kWalkStop;
}

// Counts every file below folder, hidden ones and names with a leading dot
// included, since the shell copies them all. With landed, each file and
// folder must also stand at its place below landed, each file with the
// size and last-write time it has on the disc. False when a folder cannot be listed to its end
// (a disc pulled meanwhile), a path would not fit, or something is missing
// or cut.
static bool walkFolder(const char* folder, const char* landed, const ByteComparison* compare, CopyTally* tally) {
    FolderTally walked = {compare, tally};
    FolderWalk walk = {tallyEntry, &walked, "*", landed, nextEntry, true};
    return walkFolderTree(folder, walk);
}

static bool tallyItem(const char* source, bool isFolder, const char* landed, const ByteComparison* compare,
                      CopyTally* tally) {
    *tally = {};
    if (isFolder) return (landed == NULL || landedAsFolder(landed)) && walkFolder(source, landed, compare, tally);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(source, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    tally->bytes = sizeOf(data.nFileSizeHigh, data.nFileSizeLow);
    tally->files = 1;
    return landed == NULL || landedAsFileOf(source, landed, tally->bytes, data.ftLastWriteTime, compare);
}

bool measureCopySource(const char* source, bool isFolder, CopyTally* measured) {
    return tallyItem(source, isFolder, NULL, NULL, measured);
}

bool copyArrivedWhole(const char* source, bool isFolder, const char* landed, const CopyTally& measured,
                      bool replacedFiles) {
    // Only a copy over an earlier installation reads the files: a first
    // installation costs no more than the walk.
    ByteComparison buffers = {};
    if (replacedFiles) {
        buffers.source = (uint8_t*)GlobalAlloc(GMEM_FIXED, 2 * (SIZE_T)kComparedChunk);
        // Without the memory to compare, the copy cannot be shown whole.
        if (buffers.source == NULL) return false;
        buffers.landed = buffers.source + kComparedChunk;
    }
    // The second walk of the source also shows files that went from the
    // disc while the shell copied: the tally would differ from the first.
    CopyTally found;
    bool whole = tallyItem(source, isFolder, landed, replacedFiles ? &buffers : NULL, &found) &&
                 found.bytes == measured.bytes && found.files == measured.files;
    if (buffers.source != NULL) GlobalFree(buffers.source);
    return whole;
}
