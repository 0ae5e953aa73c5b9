/*
 * Assembles the archive in one growing byte vector. Room for the header comes first, then each
 * member is appended and padded while its directory record is filled in a separate buffer. The
 * directory follows the last member, and the header is written last, once the directory's offset
 * is known. The caller's archive is assigned only on success; a failure leaves it untouched and
 * sets error.
 */
#include "archive_writer/archive_builder.h"

#include <string.h>

namespace {

constexpr uint64_t kLargest32 = 0xFFFFFFFFu;

bool nameAcceptable(const std::string& name, std::string* error) {
    if (name.empty() || name.size() > kArchiveNameMaxLength) {
        *error = "member name '" + name + "' must be 1 to " + std::to_string(kArchiveNameMaxLength) + " bytes long";
        return false;
    }
    // The name field is read back as a C string, so a zero byte inside would cut the name short
    // there.
    if (name.find('\0') != std::string::npos) {
        *error = "member name contains a zero byte";
        return false;
    }
    return true;
}

} // namespace

bool buildArchive(const std::vector<ArchiveSource>& sources, const ArchiveBuildOptions& options,
                  std::vector<uint8_t>* archive, std::string* error) {
    std::vector<uint8_t> image(kArchiveHeaderSize, 0);
    std::vector<uint8_t> directory(sources.size() * kArchiveEntrySize, 0);

    for (size_t i = 0; i < sources.size(); ++i) {
        const ArchiveSource& source = sources[i];
        if (!nameAcceptable(source.name, error)) return false;
        if (source.content.size() > kLargest32) {
            *error = "member '" + source.name + "' is larger than 4 GiB";
            return false;
        }

        ArchiveEntry entry;
        // The zero fill pads the name, as the memcpy below brings no terminator of its own.
        memset(&entry, 0, sizeof entry);
        memcpy(entry.name, source.name.data(), source.name.size());
        entry.fileTime = source.fileTime;
        entry.unpackedSize = uint32_t(source.content.size());

        const std::vector<uint8_t>* stored = &source.content;
        // Declared outside the if because stored may point to it until the bytes are appended.
        std::vector<uint8_t> packed;
        if (options.compressMembers) {
            packed = compressStream(source.content.data(), source.content.size(), options.encoder);
            // Equal size stays plain. Empty content does too, since its stream would still take 5
            // bytes.
            if (packed.size() < source.content.size()) {
                stored = &packed;
                entry.flags = kArchiveMemberCompressed;
            }
        }
        entry.storedSize = uint32_t(stored->size());
        // Members start at multiples of 16, so aligning the end of the
        // image aligns this member's stored size.
        image.insert(image.end(), stored->begin(), stored->end());
        // Rounds up to the alignment, which must be a power of two for this mask: with 16, an end
        // at 21 becomes 32 and 32 stays.
        image.resize((image.size() + kArchiveMemberAlignment - 1) & ~(kArchiveMemberAlignment - 1), 0);
        if (image.size() > kLargest32) {
            *error = "archive would be larger than 4 GiB";
            return false;
        }
        storeArchiveEntry(entry, directory.data() + i * kArchiveEntrySize);
    }

    ArchiveHeader header;
    memcpy(header.magic, kArchiveMagic, sizeof header.magic);
    header.flags = options.compressDirectory ? kArchiveDirectoryCompressed : 0;
    // Taken before the directory is appended, while the image's end is still the directory's
    // start. The check in the loop keeps it within 32 bits.
    header.directoryOffset = uint32_t(image.size());
    header.entryCount = uint32_t(sources.size());

    if (options.compressDirectory) {
        std::vector<uint8_t> packed = compressStream(directory.data(), directory.size(), options.encoder);
        image.insert(image.end(), packed.begin(), packed.end());
    } else {
        image.insert(image.end(), directory.begin(), directory.end());
    }
    // Checked again because the directory has been added since the loop's last check.
    if (image.size() > kLargest32) {
        *error = "archive would be larger than 4 GiB";
        return false;
    }
    storeArchiveHeader(header, image.data());
    *archive = std::move(image);
    return true;
}
