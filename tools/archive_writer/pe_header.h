// Marking a built program file (PE32 or PE32+) in its file header's
// Characteristics, with the image checksum that covers them written again.
// GNU ld has no option for IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP, so the build
// sets it after the link (and before signing, whose signature covers the
// header). The headers are found by the program file reader (pe_file.h).
// No platform headers.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

// Windows copies a program on removable media to the swap file before it
// runs it, instead of paging it in from whichever disc is in the drive.
constexpr uint16_t kPeRemovableRunFromSwap = 0x0400;

// The image checksum as the system's CheckSumMappedFile computes it: the
// file's 16-bit words added with their carries folded back, the checksum
// field itself left out, then the file's length added.
uint32_t peImageChecksum(const std::vector<uint8_t>& file, size_t checksumAt);

// Adds flags to the Characteristics and writes the checksum again when the
// file has one (the linker's, not 0). False, with *reason, for a file that
// is no sound program file.
bool addPeCharacteristics(std::vector<uint8_t>& file, uint16_t flags, std::string* reason);
