#include "wizard/wizard.h"

#include <string.h>

namespace {

const int64_t kKilo = 1LL << 10;
const int64_t kMega = 1LL << 20;
const int64_t kGiga = 1LL << 30;
const int64_t kTera = 1LL << 40;

// The unit switches at 10, 100 and 1024 units, so the number before the point
// has one, two or three (up to 1023: four) digits. Fractions are cut, never
// rounded: 10239 bytes read 9.99 KB.
struct SizeBand {
    int64_t below;
    int64_t unit;
    int fractionScale; // 100 for two digits, 10 for one, 0 for none
    const char* format;
};

const SizeBand kBands[] = {
    {10 * kKilo, kKilo, 100, "%1i.%02i KB"}, {100 * kKilo, kKilo, 10, "%2i.%01i KB"}, {kMega, kKilo, 0, "%3i KB"},
    {10 * kMega, kMega, 100, "%1i.%02i MB"}, {100 * kMega, kMega, 10, "%2i.%01i MB"}, {kGiga, kMega, 0, "%3i MB"},
    {10 * kGiga, kGiga, 100, "%1i.%02i GB"}, {100 * kGiga, kGiga, 10, "%2i.%01i GB"}, {kTera, kGiga, 0, "%3i GB"},
    {10 * kTera, kTera, 100, "%1i.%02i TB"}, {100 * kTera, kTera, 10, "%2i.%01i TB"}, {INT64_MAX, kTera, 0, "%i TB"},
};

} // namespace

char* formatSize(int64_t count, char* buffer, size_t bufferLength) {
    // The longest text is a negative count in bytes, 17 bytes.
    char text[32];
    if (count < 1000) {
        // Counts of 2^63 and more arrive negative and land here too.
        wsprintfA(text, "%i bytes", (int)(int32_t)(uint32_t)(uint64_t)count);
    } else {
        const SizeBand* band = kBands;
        while (band->below != INT64_MAX && count >= band->below) ++band;
        int64_t whole = count / band->unit;
        int64_t rest = count - whole * band->unit;
        if (band->fractionScale != 0)
            wsprintfA(text, band->format, (int)whole, (int)(rest * band->fractionScale / band->unit));
        else
            wsprintfA(text, band->format, (int)whole);
    }
    size_t length = strlen(text);
    if (length >= bufferLength) return NULL;
    memcpy(buffer, text, length + 1);
    return buffer;
}
