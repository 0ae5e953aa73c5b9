#pragma once

// Reading and writing the little-endian fields of the formats the setup
// reads on any machine (the update archive, program files): byte by byte,
// so that neither the host's byte order nor alignment matters. No platform
// headers, so that the native tools compile it too.

#include <stdint.h>

inline uint16_t loadLittle16(const uint8_t* p) {
    return (uint16_t)(p[0] | (p[1] << 8));
}

inline uint32_t loadLittle32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline void storeLittle32(uint32_t value, uint8_t* p) {
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
    p[2] = (uint8_t)(value >> 16);
    p[3] = (uint8_t)(value >> 24);
}
