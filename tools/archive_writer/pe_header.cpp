/*
 * Sets flags in a program file held in memory and keeps its checksum matching, using the field
 * offsets that readPeLayout finds.
 */
#include "archive_writer/pe_header.h"

#include "check/pe_file.h"

uint32_t peImageChecksum(const std::vector<uint8_t>& file, size_t checksumAt) {
    uint64_t sum = 0;
    for (size_t at = 0; at < file.size(); at += 2) {
        if (at >= checksumAt && at < checksumAt + 4) continue;
        uint32_t word = file[at];
        // In a file of odd length the last byte counts as a word with a zero high byte.
        if (at + 1 < file.size()) word |= uint32_t(file[at + 1]) << 8;
        sum += word;
        // Folds the carry back in: 0xFFFF + 2 = 0x10001 becomes 2.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return uint32_t(sum + file.size());
}

bool addPeCharacteristics(std::vector<uint8_t>& file, uint16_t flags, std::string* reason) {
    PeLayout layout;
    switch (readPeLayout(file.data(), file.size(), &layout, reason)) {
    case PeFileRead::read: break;
    case PeFileRead::notPe: *reason = "not a program file"; return false;
    case PeFileRead::damaged: return false;
    }
    size_t at = layout.characteristicsAt;
    uint16_t value = uint16_t(file[at] | (file[at + 1] << 8) | flags);
    file[at] = uint8_t(value & 0xFF);
    file[at + 1] = uint8_t(value >> 8);
    size_t sumAt = layout.checksumAt;
    bool hasChecksum = file[sumAt] != 0 || file[sumAt + 1] != 0 || file[sumAt + 2] != 0 || file[sumAt + 3] != 0;
    if (hasChecksum) {
        // Summed after the flags are stored, because the sum covers them.
        uint32_t sum = peImageChecksum(file, sumAt);
        for (int i = 0; i < 4; ++i) file[sumAt + i] = uint8_t(sum >> (8 * i));
    }
    return true;
}
