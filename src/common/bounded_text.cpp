/*
 * Measures each result before writing, so a refused text leaves dest untouched; a length equal to
 * size is refused because the NUL needs a byte.
 */
#include "common/common.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

bool copyTextInBuffer(char* dest, size_t size, const char* src) {
    size_t length = strlen(src);
    if (length >= size) return false;
    memmove(dest, src, length + 1);
    return true;
}

bool appendTextInBuffer(char* dest, size_t size, const char* src) {
    size_t length = strlen(dest);
    size_t extra = strlen(src);
    if (length + extra >= size) return false;
    memmove(dest + length, src, extra + 1);
    return true;
}

bool formatTextInBufferV(char* dest, size_t size, const char* format, va_list args) {
    // Formatting goes through this local buffer so that dest changes only on success; it also caps
    // the result at 4095 characters, however large dest is.
    char text[4096];
    int length = vsnprintf(text, sizeof text, format, args);
    if (length < 0 || (size_t)length >= sizeof text || (size_t)length >= size) return false;
    memcpy(dest, text, (size_t)length + 1);
    return true;
}

bool formatTextInBuffer(char* dest, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool fits = formatTextInBufferV(dest, size, format, args);
    va_end(args);
    return fits;
}
