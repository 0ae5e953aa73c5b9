// Builds ZR4 archive images in memory (layout in src/archive/archive_format.h).
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive_writer/stream_encoder.h"

struct ArchiveSource {
    std::string name; // 1 to 14 bytes, no zero byte
    std::vector<uint8_t> content;
    ArchiveFileTime fileTime;
};

struct ArchiveBuildOptions {
    bool compressDirectory = false;
    bool compressMembers = true; // a member is stored plainly when compression does not help
    EncoderOptions encoder;
};

// Lays out the members in the given order: header, each member's stored
// bytes from offset 16 at multiples of 16 with zero gaps, then the
// directory (plain, or compressed as the last thing in the archive).
// Returns false with a reason in error for a bad name or an archive that
// would not fit the format's 32-bit fields.
bool buildArchive(const std::vector<ArchiveSource>& sources, const ArchiveBuildOptions& options,
                  std::vector<uint8_t>* archive, std::string* error);
