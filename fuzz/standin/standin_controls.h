// What a fuzz harness sets and observes of the stand-in platform.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// The text every GetPrivateProfileStringA call reads, whatever file it names.
void standinSetProfile(const char* text, size_t length);

// The one file CreateFileA opens, whatever path it names; NULL for none.
void standinSetFile(const uint8_t* data, size_t size);

// Message boxes since the last reset, with the last one's caption and text.
struct StandinBoxes {
    int count;
    std::string caption;
    std::string text;
};
extern StandinBoxes g_standinBoxes;
void standinResetBoxes();

// What GetFileAttributesA answers for every path, and the folders that
// CreateDirectoryA was asked to make since the last reset.
void standinSetFileAttributes(uint32_t attributes);
enum { kStandinMaxFolders = 512 }; // more than one path can name
extern std::string g_standinCreatedFolders[kStandinMaxFolders];
extern int g_standinCreatedFolderCount;

// DIB sections made and not yet deleted.
extern int g_standinLiveBitmaps;

// The code page 932 lead-byte rule, for the harnesses' own reference walks.
inline bool standinIsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
