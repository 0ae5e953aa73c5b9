// formatSize on every count and buffer length: the text fits its buffer or
// the buffer stays untouched, and the number shown is the count in the
// largest unit it reaches, cut (never rounded) to three significant digits.
#include "wizard/wizard.h"

#include "fuzz_support.h"

namespace {

typedef unsigned __int128 Wide;

void checkText(int64_t count, const std::string& text) {
    if (count < 1000) {
        char expected[32];
        snprintf(expected, sizeof expected, "%d bytes", (int)(int32_t)(uint32_t)(uint64_t)count);
        FUZZ_CHECK(text == expected);
        return;
    }
    unsigned long long whole = 0;
    char fraction[8] = "";
    char unitName[8] = "";
    int consumed = 0;
    if (sscanf(text.c_str(), "%llu.%7[0-9] %7s%n", &whole, fraction, unitName, &consumed) != 3) {
        fraction[0] = '\0';
        FUZZ_CHECK(sscanf(text.c_str(), "%llu %7s%n", &whole, unitName, &consumed) == 2);
    }
    FUZZ_CHECK((size_t)consumed == text.size());
    int unitIndex = -1;
    const char* const units[] = {"KB", "MB", "GB", "TB"};
    for (int i = 0; i < 4; ++i)
        if (strcmp(unitName, units[i]) == 0) unitIndex = i;
    FUZZ_CHECK(unitIndex >= 0);
    // The largest unit the count reaches; counts from 1000 to 1023 bytes
    // already read in KB.
    int expectedUnit = count < (1LL << 20) ? 0 : count < (1LL << 30) ? 1 : count < (1LL << 40) ? 2 : 3;
    FUZZ_CHECK(unitIndex == expectedUnit);
    Wide unit = (Wide)1 << (10 * (unitIndex + 1));
    size_t digits = strlen(fraction);
    FUZZ_CHECK(digits == (whole < 10 ? 2u : whole < 100 ? 1u : 0u));
    FUZZ_CHECK(unitIndex == 3 || whole < 1024);
    Wide scale = digits == 2 ? 100 : digits == 1 ? 10 : 1;
    Wide shown = (Wide)whole * scale + (Wide)(digits ? strtoul(fraction, NULL, 10) : 0);
    // shown / scale units <= count < (shown + 1) / scale units
    FUZZ_CHECK(shown * unit <= (Wide)count * scale);
    FUZZ_CHECK((Wide)count * scale < (shown + 1) * unit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    uint64_t raw = 0;
    for (int i = 0; i < 8; ++i) raw |= (uint64_t)data[i] << (8 * i);
    int64_t count = (int64_t)raw;
    size_t bufferLength = data[8] % 40;
    GuardedBuffer buffer(bufferLength);
    std::string before = buffer.contents();
    char* result = formatSize(count, buffer.get(), bufferLength);
    FUZZ_CHECK(buffer.guardsIntact());

    // The text as it would be with room to spare.
    char roomy[64];
    FUZZ_CHECK(formatSize(count, roomy, sizeof roomy) == roomy);
    std::string text = roomy;
    checkText(count, text);
    if (text.size() >= bufferLength) {
        FUZZ_CHECK(result == NULL && buffer.contents() == before);
    } else {
        FUZZ_CHECK(result == buffer.get());
        FUZZ_CHECK(buffer.contents().compare(0, text.size() + 1, text.c_str(), text.size() + 1) == 0);
        FUZZ_CHECK(buffer.contents().compare(text.size() + 1, std::string::npos, before, text.size() + 1,
                                             std::string::npos) == 0);
    }
    return 0;
}
