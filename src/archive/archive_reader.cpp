#include "archive/archive_reader.h"

#include "archive/archive_format.h"
#include "common/common.h"
#include "common/sizes.h"
#include "common/texts.h"
#include "install/install.h"

#include <string.h>

// Fixed global memory, as the rest of the program uses for file images and
// decoded data. A block of 0 bytes is asked for as 1 byte, so that success
// always yields an address.
static uint8_t* allocateFixed(size_t size) {
    return (uint8_t*)GlobalAlloc(GMEM_FIXED, size != 0 ? size : 1);
}

static bool readExactly(HANDLE file, void* buffer, DWORD size) {
    DWORD read = 0;
    return ReadFile(file, buffer, size, &read, NULL) && read == size;
}

const uint8_t* loadResourceBytes(HMODULE module, LPCSTR name, LPCSTR type, uint32_t* size) {
    HRSRC resource = FindResourceA(module, name, type);
    if (resource == NULL) return NULL;
    DWORD bytes = SizeofResource(module, resource);
    if (bytes == 0) return NULL;
    HGLOBAL loaded = LoadResource(module, resource);
    if (loaded == NULL) return NULL;
    const uint8_t* data = (const uint8_t*)LockResource(loaded);
    if (data == NULL) return NULL;
    *size = bytes;
    return data;
}

static uint8_t* openArchiveInMemory(const uint8_t* archive, uint32_t size) {
    ArchiveHeader header;
    if (!validateArchiveHeader(archive, size, &header)) return NULL;
    size_t blockSize = archiveDirectoryBlockSize(header);
    uint8_t* block = allocateFixed(blockSize);
    if (block == NULL) return NULL;
    // A compressed directory is decoded straight from the archive's bytes;
    // they are in memory already and are only read.
    if (!readArchiveDirectory(archive, size, block, blockSize)) {
        GlobalFree(block);
        return NULL;
    }
    return block;
}

// Reads the directory of an open archive file whose validated header is
// header into block.
static bool readDirectoryFromFile(HANDLE file, DWORD fileSize, const ArchiveHeader& header, uint8_t* block,
                                  size_t blockSize) {
    if (SetFilePointer(file, (LONG)header.directoryOffset, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    if (!(header.flags & kArchiveDirectoryCompressed)) {
        if (!readExactly(file, block + kArchiveHeaderSize, (DWORD)(blockSize - kArchiveHeaderSize))) return false;
        storeArchiveHeader(header, block);
        return true;
    }
    DWORD streamSize = fileSize - header.directoryOffset;
    uint8_t* stream = allocateFixed(streamSize);
    if (stream == NULL) return false;
    bool decoded =
        readExactly(file, stream, streamSize) && decodeArchiveDirectory(header, stream, streamSize, block, blockSize);
    GlobalFree(stream);
    return decoded;
}

static uint8_t* openArchiveFile(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return NULL;

    uint8_t* block = NULL;
    uint8_t headerBytes[kArchiveHeaderSize];
    DWORD sizeHigh = 0;
    DWORD fileSize = GetFileSize(file, &sizeHigh);
    ArchiveHeader header;
    // The archive's offsets are 32-bit: a larger file is not one.
    if (fileSize != INVALID_FILE_SIZE && sizeHigh == 0 && readExactly(file, headerBytes, sizeof headerBytes) &&
        validateArchiveHeader(headerBytes, fileSize, &header)) {
        size_t blockSize = archiveDirectoryBlockSize(header);
        block = allocateFixed(blockSize);
        if (block != NULL && !readDirectoryFromFile(file, fileSize, header, block, blockSize)) {
            GlobalFree(block);
            block = NULL;
        }
    }
    CloseHandle(file);
    return block;
}

uint8_t* openArchive(const void* source, uint32_t size) {
    if (source == NULL) return NULL;
    if (size == 0) return openArchiveFile((const char*)source);
    return openArchiveInMemory((const uint8_t*)source, size);
}

// lstrcmpiA compares by the user's locale, as the member names were meant.
static bool namesEqualIgnoringCase(const char* entryName, const char* requestedName) {
    return lstrcmpiA(entryName, requestedName) == 0;
}

// False after the free-space message when the destination's drive has
// fewer free bytes than needed. A drive whose free space cannot be queried
// is not held up here: the write that follows reports a full disk itself.
static bool enoughFreeSpace(const char* destination, uint32_t needed) {
    char drive[3] = {destination[0], destination[0] != '\0' ? destination[1] : '\0', '\0'};
    char root[4] = {drive[0], drive[1], '\\', '\0'};
    uint64_t freeAvailable = 0, totalBytes = 0;
    if (!queryFreeSpace(root, &freeAvailable, &totalBytes, NULL) || freeAvailable >= needed) return true;
    char message[kMessageSize];
    // The shortfall of a member can reach 4 GiB - 1: printed unsigned, a
    // figure of 2 GiB or more does not come out negative.
    if (formatText(message, kMemberDiskFullFormat, drive, (unsigned)(needed - (uint32_t)freeAvailable)))
        showSetupError(message);
    return false;
}

bool archiveHoldsMember(const OpenedArchive& archive, const char* name) {
    size_t blockSize = archive.directory != NULL ? GlobalSize(archive.directory) : 0;
    ArchiveMember member;
    return blockSize >= kArchiveHeaderSize && findArchiveMember(archive.directory, blockSize, archive.size, name,
                                                                namesEqualIgnoringCase, &member) == MemberLookup::found;
}

bool extractArchiveMember(const OpenedArchive& archive, const char* name, const char* destination) {
    // The directory block's own size bounds the walk; a block that did not
    // come from openArchive has none and holds no member.
    size_t blockSize = archive.directory != NULL ? GlobalSize(archive.directory) : 0;
    ArchiveMember member;
    MemberLookup lookup =
        findArchiveMember(archive.directory, blockSize, archive.size, name, namesEqualIgnoringCase, &member);
    if (blockSize < kArchiveHeaderSize || lookup == MemberLookup::notFound) {
        showSetupError(kMemberNotFoundText);
        return false;
    }
    if (lookup != MemberLookup::found) return false;

    const ArchiveEntry& entry = member.entry;
    if (!enoughFreeSpace(destination, entry.unpackedSize)) return false;

    const uint8_t* content = archive.bytes + member.offset;
    uint8_t* decoded = NULL;
    if (archiveMemberIsCompressed(entry)) {
        decoded = allocateFixed(entry.unpackedSize);
        if (decoded == NULL) {
            showSetupError(kMemberMemoryText);
            return false;
        }
        if (!readArchiveMember(archive.bytes, archive.size, member, decoded, entry.unpackedSize)) {
            GlobalFree(decoded);
            return false;
        }
        content = decoded;
    }

    bool written = false;
    DWORD attributes = GetFileAttributesA(destination);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        FILETIME time = {entry.fileTime.lowDateTime, entry.fileTime.highDateTime};
        written = writeFileWithTime(destination, content, entry.unpackedSize, &time);
    }
    if (decoded != NULL) GlobalFree(decoded);
    return written;
}

bool writeFileWithTime(const char* path, const void* data, uint32_t size, const FILETIME* time) {
    // UPDATE.INI goes to the temporary folder, where any program of the
    // user may have put a link at its name; a corrected file is written
    // whole before it replaces the file of the disc.
    return writeFileInPlaceOf(path, data, size, time);
}
