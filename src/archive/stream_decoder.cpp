// Stream decoder; the token table is in stream_decoder.h.
//
// Shape: one token decoder instantiated twice. The fast instance runs while
// the input holds at least the most one token can read and the output has
// room for the longest match, so it tests neither; the checked instance
// runs near the ends of the buffers and tests every read and write. Match
// distances are tested against the output written so far in both. The two
// give byte-identical results.
#include "stream_decoder.h"

#include <cstring>

namespace {

// Most input one token can read: its control bits (at most 19) cross at
// most one word boundary, and it reads at most two whole bytes.
constexpr std::size_t kMaxTokenInput = kControlWordSize + 2;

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

// count is 1 to 4.
template <bool kChecked>
inline std::uint32_t readBits(Decoder& d, unsigned count)
{
    if (d.bitsLeft >= count) {
        std::uint32_t value = d.word >> (32 - count);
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

// Distance code; returns v (distance - 1).
template <bool kChecked>
inline std::uint32_t readDistanceValue(Decoder& d)
{
    if (readBit<kChecked>(d)) {
        std::uint32_t b = readByte<kChecked>(d);
        return 2 * b + readBits<kChecked>(d, 1);
    }
    if (readBit<kChecked>(d)) {
        std::uint32_t b = readByte<kChecked>(d);
        return 512 + 2 * b + readBits<kChecked>(d, 1);
    }
    if (readBit<kChecked>(d)) {
        std::uint32_t b = readByte<kChecked>(d);
        return 1024 + 4 * b + readBits<kChecked>(d, 2);
    }
    if (readBit<kChecked>(d)) {
        std::uint32_t b = readByte<kChecked>(d);
        return 2048 + 8 * b + readBits<kChecked>(d, 3);
    }
    std::uint32_t b = readByte<kChecked>(d);
    return 4096 + 16 * b + readBits<kChecked>(d, 4);
}

template <bool kChecked>
inline std::size_t readLength(Decoder& d)
{
    if (readBit<kChecked>(d))
        return 3;
    if (readBit<kChecked>(d))
        return 4;
    if (readBit<kChecked>(d))
        return 5 + readBits<kChecked>(d, 1);
    if (readBit<kChecked>(d))
        return 7 + readBits<kChecked>(d, 2);
    if (readBit<kChecked>(d))
        return 11 + readBits<kChecked>(d, 4);
    return 27 + readByte<kChecked>(d);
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

template <bool kChecked>
inline TokenResult decodeToken(Decoder& d)
{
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
    return std::size_t(d.inEnd - d.in) >= kMaxTokenInput &&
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
