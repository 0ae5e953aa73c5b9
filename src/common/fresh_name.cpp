#include "common/fresh_name.h"

#include <string.h>

static bool isLowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isFreshNameOf(const char* fileName, const char* name) {
    size_t nameLength = strlen(name);
    if (nameLength == 0 || strncmp(fileName, name, nameLength) != 0 || fileName[nameLength] != '.') return false;
    const char* rest = fileName + nameLength + 1;
    // The process id as %08lx writes a 32-bit one: always eight digits.
    for (int i = 0; i < 8; ++i)
        if (!isLowerHexDigit(rest[i])) return false;
    if (rest[8] != '.') return false;
    // The try as %u writes it: no leading zero, below the bound.
    const char* number = rest + 9;
    if (number[0] == '\0' || (number[0] == '0' && number[1] != '\0')) return false;
    unsigned value = 0;
    for (const char* p = number; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (unsigned)(*p - '0');
        if (value >= kFreshNameTries) return false;
    }
    return true;
}
