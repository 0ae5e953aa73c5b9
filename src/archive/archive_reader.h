// Reading the program's ZR4 archive: the resource that holds it, its
// directory, and the extraction of one member to a file with its time.
// The layout and the bounds checks are in archive_format.h; this file adds
// the platform's resources, files and memory blocks.
#pragma once

#include <windows.h>
#include <stdint.h>

// The bytes of a resource of the module (FindResourceA, SizeofResource,
// LoadResource, LockResource), with their number in *size. Null when the
// resource is missing, empty or cannot be loaded. The bytes belong to the
// module and are never freed.
const uint8_t* loadResourceBytes(HMODULE module, LPCSTR name, LPCSTR type, uint32_t* size);

// Opens an archive and returns its directory block (a copy of the header
// followed by the decoded entries, 16 + 32 * entryCount bytes) as fixed
// global memory that the caller owns, or null. With size 0, source is the
// path of an archive file; otherwise it is the address of an archive of
// size bytes in memory. An archive whose header or directory reaches
// outside its bytes is refused like an unreadable one. Shows no message.
uint8_t* openArchive(const void* source, uint32_t size);

// An archive open for reading its members: its bytes, and the directory
// block that openArchive made of them (the holder frees it).
struct OpenedArchive {
    const uint8_t* bytes;
    uint32_t size;
    uint8_t* directory;
};

// Writes the member named name (compared without regard to case) of the
// open archive to destination, with the member's time as all three file
// times. Shows "Can't Find File in Resource !!", the free-space message or
// "Can't Allocate Memory !!" for those failures and nothing for the others
// (a damaged member, a destination that is a folder, a failed write).
bool extractArchiveMember(const OpenedArchive& archive, const char* name, const char* destination);

// True when the open archive holds an intact member named name (found as
// extractArchiveMember finds it). Shows no message.
bool archiveHoldsMember(const OpenedArchive& archive, const char* name);

// Creates or replaces path with size bytes from data; when time is not
// null, stamps it as the creation, last-access and last-write time. Written
// whole under a fresh name and then renamed over path (writeFileInPlaceOf):
// the old file or the new one stands there at any moment, a link at path is
// replaced, never written through; a read-only file there is replaced as
// well, a read-only file a link leads to keeps its attribute.
bool writeFileWithTime(const char* path, const void* data, uint32_t size, const FILETIME* time);
