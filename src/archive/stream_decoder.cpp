// Stream decoder; the token table is in stream_decoder.h.
//
// Shape: one token decoder instantiated twice. The fast instance runs while
// the input holds at least the most one step can read and the output has
// room for the longest match, so it tests neither, and it takes the
// literals flagged at the head of the current word as one run. The checked
// instance runs near the ends of the buffers and tests every read and
// write. Both test match distances against the output written so far, and
// both take a selecting prefix that the current word holds whole in one
// step. The two give byte-identical results.
#include "stream_decoder.h"

#include <cstring>

namespace {

// Most input one step of the unchecked path can read: a run of up to 32
// literals after a word, or one token, whose control bits (at most 19)
// cross at most one word boundary and which reads at most two whole bytes.
constexpr std::size_t kMaxStepInput = kControlWordSize + 32;

enum class TokenResult { more, end, inputTruncated, outputOverrun, distanceTooFar };

struct Decoder {
    const std::uint8_t* in;
    const std::uint8_t* inEnd;
    std::uint8_t* outBegin;
    std::uint8_t* out;
    std::uint8_t* outEnd;
    std::uint32_t word;       // unconsumed control bits, left-aligned
    unsigned bitsLeft;        // how many of them
    bool truncated;           // a read ran past the input (checked mode)
};

inline std::uint32_t loadLittleEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
           (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// A word is loaded only here, when a bit is needed and the current word is
// used up. In checked mode a missing word or byte marks the decoder
// truncated and reads as zero; every token tests the mark before it acts.
template <bool kChecked>
inline void loadControlWord(Decoder& d)
{
    if (kChecked && std::size_t(d.inEnd - d.in) < kControlWordSize) {
        d.truncated = true;
        d.word = 0;
        d.bitsLeft = 32;
        return;
    }
    d.word = loadLittleEndian32(d.in);
    d.in += kControlWordSize;
    d.bitsLeft = 32;
}

template <bool kChecked>
inline std::uint32_t readBit(Decoder& d)
{
    if (d.bitsLeft == 0)
        loadControlWord<kChecked>(d);
    std::uint32_t bit = d.word >> 31;
    d.word <<= 1;
    --d.bitsLeft;
    return bit;
}

// count is 0 to 4.
template <bool kChecked>
inline std::uint32_t readBits(Decoder& d, unsigned count)
{
    if (d.bitsLeft >= count) {
        // Two shifts, so that a count of 0 yields 0 without a shift by 32.
        std::uint32_t value = (d.word >> 1) >> (31 - count);
        d.word <<= count;
        d.bitsLeft -= count;
        return value;
    }
    std::uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i)
        value = (value << 1) | readBit<kChecked>(d);
    return value;
}

template <bool kChecked>
inline std::uint32_t readByte(Decoder& d)
{
    if (kChecked && d.in == d.inEnd) {
        d.truncated = true;
        return 0;
    }
    return *d.in++;
}

// Reads a selecting prefix of up to maxZeros zeros ended by a one (the one
// is absent after maxZeros zeros) and returns the number of zeros. When
// the current word holds the whole prefix, it is taken in one step.
template <bool kChecked>
inline unsigned readZeroRun(Decoder& d, unsigned maxZeros)
{
    if (d.bitsLeft >= maxZeros) {
        std::uint32_t stop = 0x80000000u >> maxZeros;
        unsigned zeros = unsigned(__builtin_clz(d.word | stop));
        unsigned used = zeros < maxZeros ? zeros + 1 : maxZeros;
        d.word <<= used;
        d.bitsLeft -= used;
        return zeros;
    }
    unsigned zeros = 0;
    while (zeros < maxZeros && !readBit<kChecked>(d))
        ++zeros;
    return zeros;
}

// The distance and length codes, row by row, indexed by the number of
// zeros that select the row.
constexpr unsigned kDistanceBands = 4;  // selecting zeros of the last row
constexpr std::uint32_t kDistanceBase[kDistanceBands + 1] = {0, 512, 1024, 2048, 4096};
constexpr unsigned kDistanceExtraBits[kDistanceBands + 1] = {1, 1, 2, 3, 4};
constexpr unsigned kLengthBands = 5;  // selecting zeros of the row with a byte
constexpr std::uint32_t kLengthBase[kLengthBands] = {3, 4, 5, 7, 11};
constexpr unsigned kLengthExtraBits[kLengthBands] = {0, 0, 1, 2, 4};
constexpr std::uint32_t kLongLengthBase = 27;

// Distance code; returns v (distance - 1).
template <bool kChecked>
inline std::uint32_t readDistanceValue(Decoder& d)
{
    unsigned band = readZeroRun<kChecked>(d, kDistanceBands);
    std::uint32_t b = readByte<kChecked>(d);
    unsigned extra = kDistanceExtraBits[band];
    return kDistanceBase[band] + (b << extra) + readBits<kChecked>(d, extra);
}

template <bool kChecked>
inline std::size_t readLength(Decoder& d)
{
    unsigned band = readZeroRun<kChecked>(d, kLengthBands);
    if (band == kLengthBands)
        return kLongLengthBase + readByte<kChecked>(d);
    return kLengthBase[band] + readBits<kChecked>(d, kLengthExtraBits[band]);
}

// Copies length bytes from distance bytes back, with the result of a
// byte-by-byte copy. The caller has checked both ends.
inline void copyMatch(std::uint8_t* out, std::size_t distance, std::size_t length)
{
    const std::uint8_t* from = out - distance;
    if (distance >= 4) {
        // Each four-byte piece is read wholly before the output reaches it.
        for (; length >= 4; length -= 4, out += 4, from += 4)
            std::memcpy(out, from, 4);
        for (; length > 0; --length)
            *out++ = *from++;
    } else if (distance == 1) {
        std::memset(out, from[0], length);
    } else {
        // Distances 2 and 3: repeat the last 2 or 3 bytes. Twelve is a
        // multiple of both, so every piece continues the cycle in phase.
        std::uint8_t pattern[12];
        for (std::size_t i = 0; i < sizeof pattern; ++i)
            pattern[i] = from[i % distance];
        for (; length >= sizeof pattern; length -= sizeof pattern, out += sizeof pattern)
            std::memcpy(out, pattern, sizeof pattern);
        std::memcpy(out, pattern, length);
    }
}

// Unchecked path only: the literals whose flags lead the current word are
// consecutive in the stream (no word can lie between them), so they are
// copied as one run.
inline bool copyLiteralRun(Decoder& d)
{
    if (d.bitsLeft == 0)
        loadControlWord<false>(d);
    unsigned run = d.word == 0xFFFFFFFFu ? 32u : unsigned(__builtin_clz(~d.word));
    if (run == 0)
        return false;
    unsigned left = run;
    for (; left >= 8; left -= 8, d.in += 8, d.out += 8)
        std::memcpy(d.out, d.in, 8);
    for (; left > 0; --left)
        *d.out++ = *d.in++;
    d.word = run == 32 ? 0 : d.word << run;
    d.bitsLeft -= run;
    return true;
}

template <bool kChecked>
inline TokenResult decodeToken(Decoder& d)
{
    if (!kChecked && copyLiteralRun(d))
        return TokenResult::more;
    if (readBit<kChecked>(d)) {
        std::uint8_t literal = std::uint8_t(readByte<kChecked>(d));
        if (kChecked) {
            if (d.truncated)
                return TokenResult::inputTruncated;
            if (d.out == d.outEnd)
                return TokenResult::outputOverrun;
        }
        *d.out++ = literal;
        return TokenResult::more;
    }

    std::size_t distance;
    std::size_t length;
    if (readBit<kChecked>(d)) {
        length = kTwoByteMatchLength;
        if (!readBit<kChecked>(d)) {
            distance = readByte<kChecked>(d) + 1;
        } else {
            std::uint32_t b = readByte<kChecked>(d);
            std::uint32_t value = 256 + 8 * b + readBits<kChecked>(d, 3);
            if (kChecked && d.truncated)
                return TokenResult::inputTruncated;
            if (value == kEndCodeValue)
                return TokenResult::end;
            distance = value + 1;
        }
    } else {
        distance = readDistanceValue<kChecked>(d) + 1;
        length = readLength<kChecked>(d);
    }

    if (kChecked && d.truncated)
        return TokenResult::inputTruncated;
    if (distance > std::size_t(d.out - d.outBegin))
        return TokenResult::distanceTooFar;
    if (kChecked && length > std::size_t(d.outEnd - d.out))
        return TokenResult::outputOverrun;
    copyMatch(d.out, distance, length);
    d.out += length;
    return TokenResult::more;
}

inline bool roomForUncheckedToken(const Decoder& d)
{
    return std::size_t(d.inEnd - d.in) >= kMaxStepInput &&
           std::size_t(d.outEnd - d.out) >= kLongestMatch;
}

DecodeStatus statusOf(TokenResult token)
{
    switch (token) {
    case TokenResult::inputTruncated:
        return DecodeStatus::inputTruncated;
    case TokenResult::outputOverrun:
        return DecodeStatus::outputOverrun;
    case TokenResult::distanceTooFar:
        return DecodeStatus::distanceTooFar;
    case TokenResult::more:
    case TokenResult::end:
        break;
    }
    return DecodeStatus::ok;
}

}  // namespace

bool decompressBlock(std::uint8_t* output, std::size_t outputCapacity,
                     const std::uint8_t* input, std::size_t inputLength,
                     DecodeResult* result)
{
    Decoder d;
    d.in = input;
    d.inEnd = input + inputLength;
    d.outBegin = output;
    d.out = output;
    d.outEnd = output + outputCapacity;
    d.word = 0;
    d.bitsLeft = 0;  // the first bit of the first token loads the first word
    d.truncated = false;

    TokenResult token = TokenResult::more;
    while (token == TokenResult::more)
        token = roomForUncheckedToken(d) ? decodeToken<false>(d) : decodeToken<true>(d);

    DecodeStatus status = statusOf(token);
    if (result) {
        result->status = status;
        result->produced = std::size_t(d.out - d.outBegin);
        result->consumed = std::size_t(d.in - input);
    }
    return status == DecodeStatus::ok;
}
