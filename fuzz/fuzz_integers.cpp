// The decimal readers of SETUP.INI values against saturating references,
// directly and through the loader's reading of a key with the profile
// reader in between.
#include "config/config.h"
#include "config/setup_keys.h"

#include "fuzz_support.h"

namespace {

// Blanks, a sign, then digits to the first other byte; the magnitude is
// kept exactly up to a cap far beyond 64 bits.
struct DecimalReading {
    bool negative;
    unsigned __int128 magnitude; // capped at kCap
};
const unsigned __int128 kCap = (unsigned __int128)1 << 100;

DecimalReading readDecimal(const char* text) {
    DecimalReading reading = {false, 0};
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '-' || *text == '+') reading.negative = *text++ == '-';
    for (; *text >= '0' && *text <= '9'; ++text) {
        reading.magnitude = reading.magnitude * 10 + (unsigned)(*text - '0');
        if (reading.magnitude > kCap) reading.magnitude = kCap;
    }
    return reading;
}

int32_t saturatingInt32(const char* text) {
    DecimalReading r = readDecimal(text);
    if (r.negative) return r.magnitude >= (unsigned __int128)1 << 31 ? INT32_MIN : -(int32_t)r.magnitude;
    return r.magnitude > INT32_MAX ? INT32_MAX : (int32_t)r.magnitude;
}

uint64_t saturatingUint64(const char* text) {
    DecimalReading r = readDecimal(text);
    if (r.magnitude > UINT64_MAX) return UINT64_MAX;
    uint64_t value = (uint64_t)r.magnitude;
    return r.negative ? 0u - value : value;
}

bool hasLineEndOrQuote(const std::string& text) {
    return text.find_first_of("\r\n\"'") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string value = splitAtNul(data, size, 1)[0];
    HeapText text(value);
    FUZZ_CHECK(parseInt32(text.get()) == saturatingInt32(value.c_str()));
    FUZZ_CHECK(parseUint64(text.get()) == saturatingUint64(value.c_str()));

    // Through the loader's reading of an integer key: the value is trimmed
    // and cut to the 19 bytes of its buffer less one by the profile reader.
    if (hasLineEndOrQuote(value)) return 0;
    std::string profile = std::string("[SETUP]\n") + kSetupKeys[kKeyInstallSelects].name + "=" + value + "\n";
    standinSetProfile(profile.data(), profile.size());
    resetSetupState();
    standinResetBoxes();
    size_t begin = value.find_first_not_of(" \t");
    std::string trimmed = begin == std::string::npos ? "" : value.substr(begin);
    size_t end = trimmed.find_last_not_of(" \t");
    trimmed = end == std::string::npos ? "" : trimmed.substr(0, end + 1);
    std::string stored = trimmed.substr(0, kNumberSize - 2);
    int32_t number = 12345;
    char digits[kNumberSize];
    bool read = readSetupKey(g_state.setupIniPath, kKeyInstallSelects, 0, digits);
    if (read) number = parseInt32(digits);
    FUZZ_CHECK(read == !stored.empty());
    if (read) {
        FUZZ_CHECK(number == saturatingInt32(stored.c_str()));
        FUZZ_CHECK(g_standinBoxes.count == 0);
    } else {
        FUZZ_CHECK(number == 12345);
        FUZZ_CHECK(g_standinBoxes.count == 1 && g_standinBoxes.caption == "INSTCMMN");
    }
    return 0;
}
