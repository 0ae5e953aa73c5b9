#include "config/config.h"

#include "common/common.h"

#include <string.h>

bool isListSeparator(unsigned char byte) {
    return byte == '\0' || byte == '\n' || byte == '\r' || byte == ',';
}

bool readListItem(char* dest, ListCursor* cursor) {
    const char* p = cursor->position;
    while (*p == ' ') ++p;
    cursor->position = p;
    if (isListSeparator((unsigned char)*p)) return false;

    if (p[1] == ':') {
        // A disc prefix: a digit gives its value, any other byte 0.
        cursor->discNumber = (*p >= '0' && *p <= '9') ? *p - '0' : 0;
        p += 2;
    }
    size_t length = 0;
    while (!isListSeparator((unsigned char)p[length])) ++length;
    if (length >= kPathSize) {
        cursor->itemTooLong = true;
        return false;
    }
    memcpy(dest, p, length);
    dest[length] = '\0';
    // Stay on the terminating NUL so that every further call finds no item;
    // never step past the end of the value.
    cursor->position = p[length] == '\0' ? p + length : p + length + 1;
    return true;
}

bool readIniString(const char* section, const char* key, char* buffer, size_t size, const char* file) {
    memset(buffer, 0, size);
    GetPrivateProfileStringA(section, key, "", buffer, (DWORD)(size - 1), file);
    return buffer[0] != '\0';
}

static const char* skipBlanksAndSign(const char* text, bool* negative) {
    while (*text == ' ' || *text == '\t') ++text;
    *negative = false;
    if (*text == '-' || *text == '+') {
        *negative = *text == '-';
        ++text;
    }
    return text;
}

int32_t parseInt32(const char* text) {
    bool negative;
    const char* p = skipBlanksAndSign(text, &negative);
    // Beyond the 32-bit range the value saturates instead of wrapping, so
    // that 4294967299 stays too large for a count's range check instead of
    // becoming 3.
    const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        uint32_t digit = (uint32_t)(*p - '0');
        value = value > (limit - digit) / 10u ? limit : value * 10u + digit;
    }
    return negative ? (int32_t)(0u - value) : (int32_t)value;
}

uint64_t parseUint64(const char* text) {
    bool negative;
    const char* p = skipBlanksAndSign(text, &negative);
    uint64_t value = 0;
    bool overflow = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        uint64_t digit = (uint64_t)(*p - '0');
        if (value > (UINT64_MAX - digit) / 10u)
            overflow = true;
        else
            value = value * 10u + digit;
    }
    // As unsigned conversions do: beyond range saturates, a minus sign negates.
    if (overflow) return UINT64_MAX;
    return negative ? 0u - value : value;
}
