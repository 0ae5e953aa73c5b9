#include "pe_header.h"

#include "pe_file.h"

std::uint32_t peImageChecksum(const std::vector<std::uint8_t>& file, std::size_t checksumAt) {
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at < file.size(); at += 2) {
        if (at >= checksumAt && at < checksumAt + 4) continue;
        std::uint32_t word = file[at];
        if (at + 1 < file.size()) word |= std::uint32_t(file[at + 1]) << 8;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint32_t(sum + file.size());
}

bool addPeCharacteristics(std::vector<std::uint8_t>& file, std::uint16_t flags, std::string* reason) {
    PeLayout layout;
    switch (readPeLayout(file.data(), file.size(), &layout, reason)) {
    case PeFileRead::read: break;
    case PeFileRead::notPe: *reason = "not a program file"; return false;
    case PeFileRead::damaged: return false;
    }
    std::size_t at = layout.characteristicsAt;
    std::uint16_t value = std::uint16_t(file[at] | (file[at + 1] << 8) | flags);
    file[at] = std::uint8_t(value & 0xFF);
    file[at + 1] = std::uint8_t(value >> 8);
    std::size_t sumAt = layout.checksumAt;
    bool hasChecksum = file[sumAt] != 0 || file[sumAt + 1] != 0 || file[sumAt + 2] != 0 || file[sumAt + 3] != 0;
    if (hasChecksum) {
        std::uint32_t sum = peImageChecksum(file, sumAt);
        for (int i = 0; i < 4; ++i) file[sumAt + i] = std::uint8_t(sum >> (8 * i));
    }
    return true;
}
