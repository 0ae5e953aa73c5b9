// Stream decoder; the token table is in stream_decoder.h.
//
// Two paths with byte-identical results. The fast path runs while the input
// holds at least the most one of its steps can read and the output has room
// for the longest match plus the spill of its wide copies, so it tests
// neither; it decodes a token's control bits through tables and copies in
// 16-byte pieces. The checked path runs near the ends of the buffers, reads
// one bit at a time where a word boundary may fall and tests every read and
// write. Both test match distances against the output written so far.
#include "stream_decoder.h"

#include <cstring>

namespace {

enum class TokenResult { more, end, inputTruncated, outputOverrun, distanceTooFar };

struct Decoder {
    const std::uint8_t* in;
    const std::uint8_t* inEnd;
    std::uint8_t* outBegin;
    std::uint8_t* out;
    std::uint8_t* outEnd;
    std::uint32_t word;       // unconsumed control bits, left-aligned, the rest 0
    unsigned bitsLeft;        // how many of them
    bool truncated;           // a read ran past the input
};

inline std::uint32_t loadLittleEndian32(const std::uint8_t* p)
{
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap32(value);
#endif
    return value;
}

inline std::uint64_t loadLittleEndian64(const std::uint8_t* p)
{
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap64(value);
#endif
    return value;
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
// Extra bits of the far two-byte match.
constexpr unsigned kFarTwoByteExtraBits = 3;
constexpr std::uint32_t kFarTwoByteBase = 256;

// ---------------------------------------------------------------------------
// Checked path: every read and write tested, one bit at a time where the
// current word may run out.

// A word is loaded only here, when a bit is needed and the current word is
// used up. A missing word or byte marks the decoder truncated and reads as
// zero; every token tests the mark before it acts.
inline void loadControlWord(Decoder& d)
{
    if (std::size_t(d.inEnd - d.in) < kControlWordSize) {
        d.truncated = true;
        d.word = 0;
        d.bitsLeft = 32;
        return;
    }
    d.word = loadLittleEndian32(d.in);
    d.in += kControlWordSize;
    d.bitsLeft = 32;
}

inline std::uint32_t readBit(Decoder& d)
{
    if (d.bitsLeft == 0)
        loadControlWord(d);
    std::uint32_t bit = d.word >> 31;
    d.word <<= 1;
    --d.bitsLeft;
    return bit;
}

// count is 0 to 4.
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
        value = (value << 1) | readBit(d);
    return value;
}

inline std::uint32_t readByte(Decoder& d)
{
    if (d.in == d.inEnd) {
        d.truncated = true;
        return 0;
    }
    return *d.in++;
}

// Reads a selecting prefix of up to maxZeros zeros ended by a one (the one
// is absent after maxZeros zeros) and returns the number of zeros. When
// the current word holds the whole prefix, it is taken in one step.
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
    while (zeros < maxZeros && !readBit(d))
        ++zeros;
    return zeros;
}

// Distance code; returns v (distance - 1).
inline std::uint32_t readDistanceValue(Decoder& d)
{
    unsigned band = readZeroRun(d, kDistanceBands);
    std::uint32_t b = readByte(d);
    unsigned extra = kDistanceExtraBits[band];
    return kDistanceBase[band] + (b << extra) + readBits(d, extra);
}

inline std::size_t readLength(Decoder& d)
{
    unsigned band = readZeroRun(d, kLengthBands);
    if (band == kLengthBands)
        return kLongLengthBase + readByte(d);
    return kLengthBase[band] + readBits(d, kLengthExtraBits[band]);
}

// Copies length bytes from distance bytes back, with the result of a
// byte-by-byte copy, writing nothing after out + length. The caller has
// checked both ends.
inline void copyMatchExact(std::uint8_t* out, std::size_t distance, std::size_t length)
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

TokenResult decodeCheckedToken(Decoder& d)
{
    if (readBit(d)) {
        std::uint8_t literal = std::uint8_t(readByte(d));
        if (d.truncated)
            return TokenResult::inputTruncated;
        if (d.out == d.outEnd)
            return TokenResult::outputOverrun;
        *d.out++ = literal;
        return TokenResult::more;
    }

    std::size_t distance;
    std::size_t length;
    if (readBit(d)) {
        length = kTwoByteMatchLength;
        if (!readBit(d)) {
            distance = readByte(d) + 1;
        } else {
            std::uint32_t b = readByte(d);
            std::uint32_t value = kFarTwoByteBase + (b << kFarTwoByteExtraBits) +
                                  readBits(d, kFarTwoByteExtraBits);
            if (d.truncated)
                return TokenResult::inputTruncated;
            if (value == kEndCodeValue)
                return TokenResult::end;
            distance = value + 1;
        }
    } else {
        distance = readDistanceValue(d) + 1;
        length = readLength(d);
    }

    if (d.truncated)
        return TokenResult::inputTruncated;
    if (distance > std::size_t(d.out - d.outBegin))
        return TokenResult::distanceTooFar;
    if (length > std::size_t(d.outEnd - d.out))
        return TokenResult::outputOverrun;
    copyMatchExact(d.out, distance, length);
    d.out += length;
    return TokenResult::more;
}

// ---------------------------------------------------------------------------
// Fast path.
//
// The control bits are kept left-aligned in a 64-bit view: the `count` bits
// of the current word not yet consumed, then the control word that would
// follow if the decoder needed it after the next byte (the word at in + 1),
// then zeros. Within a match token the bits between two whole bytes form
// one group: the first group (the kind and the selecting bits of the
// distance) ends before the distance byte, the second (extra distance bits
// and the length code) after it. When the first group fits in the current
// word, which is nearly always, any bit the token needs beyond the word
// lies in the word after the distance byte, so the view holds all of the
// token's bits; when it does not, the word lies at the current position and
// the view is rebuilt with it.
//
// A match token is decoded with two table reads: the first is keyed by its
// first kHeadKeyBits bits, the second by the kLengthKeyBits bits after them
// and picked by the first, so that its key does not wait for the first read.

// Pieces of 16 bytes: the widest plain load and store on every target.
constexpr std::size_t kWidePiece = 16;
// A literal run of a whole word is copied as one 32-byte block.
constexpr std::size_t kLiteralBlock = 32;
// Most input one fast step can read: a control word, the 32 literals it
// may flag (read as one block) and the lookahead word after the byte that
// follows them. A match step reads less: a word, then its two bytes and
// the lookahead candidates, 11 bytes from where it starts.
constexpr std::size_t kFastInputMargin = kControlWordSize + kLiteralBlock + 1 + kControlWordSize;
// Most output one fast step can write: the longest match and the spill of
// its last 16-byte piece, or the two pieces of a shorter one; the next
// steps overwrite the spill.
constexpr std::size_t kFastOutputMargin = kLongestMatch + kWidePiece;
static_assert(kFastOutputMargin >= 2 * kWidePiece && kFastOutputMargin >= kLiteralBlock,
              "the margin holds every wide copy");

inline void copyPiece(std::uint8_t* to, const std::uint8_t* from)
{
    std::memcpy(to, from, kWidePiece);
}

// Bits of the first key: the kind (3 bits at most), the selecting bits of
// the distance (up to 4 after the kind's 2) and its extra bits (up to 4),
// or the far two-byte match's 3 extra bits; the rest of the key is the
// start of the length code.
constexpr unsigned kHeadKeyBits = 10;
// Bits of the second key: the most a length code can still need after the
// first key, 5 selecting bits and 4 extra bits.
constexpr unsigned kLengthKeyBits = 9;

// What the first kHeadKeyBits bits of a match token (first bit 0) say.
struct HeadEntry {
    std::uint16_t addend;     // distance = addend + (byte << byteShift)
    std::uint16_t rest;       // first entry of the second table for this key
    std::uint8_t byteShift;   // with bitsBeforeByte << 4
    std::uint8_t bits;        // control bits the entry accounts for
    std::uint8_t length;      // the length, or its part known so far
    std::uint8_t restShift;   // (view << kHeadKeyBits) >> restShift keys the rest
};

constexpr unsigned kBitsBeforeByteShift = 4;  // where bitsBeforeByte lies in byteShift

// What the bits after the first key add to a length code.
struct RestEntry {
    std::uint8_t bits;
    std::uint8_t length;     // added to the head's length
    std::uint8_t takesByte;  // the row 00000: the length's byte follows
    std::uint8_t unused;
};

// The second table holds one part per state in which a length code can be
// left by the first key: complete (nothing to add), its byte row taken
// (only the byte to add), k extra bits still to read (k = 1 to 4), or z of
// its selecting zeros read and the row still open (z = 0 to 4). Each part
// is keyed by as many bits as its state can still read.
constexpr unsigned kRestComplete = 0;
constexpr unsigned kRestByteRow = 2;
constexpr unsigned kRestExtraBits = 4;                                // 2 + 4 + 8 + 16 entries
constexpr unsigned kRestOpenRow = kRestExtraBits + 2 + 4 + 8 + 16;    // 512 + 256 + ... + 32
constexpr unsigned kRestEntries = kRestOpenRow + 512 + 256 + 128 + 64 + 32;

constexpr unsigned restExtraBitsPart(unsigned extraBits)
{
    return kRestExtraBits + (1u << extraBits) - 2;
}

constexpr unsigned restOpenRowPart(unsigned zeros)
{
    return kRestOpenRow + 1024 - (1024u >> zeros);
}

struct DecodeTables {
    HeadEntry head[1u << kHeadKeyBits];
    RestEntry rest[kRestEntries];
};

// Bit `at` of a key of `width` bits, counted from its most significant bit.
constexpr unsigned keyBit(unsigned key, unsigned width, unsigned at)
{
    return (key >> (width - 1 - at)) & 1u;
}

// `count` bits of a key from bit `at`, most significant first.
constexpr unsigned keyBits(unsigned key, unsigned width, unsigned at, unsigned count)
{
    return count == 0 ? 0 : (key >> (width - at - count)) & ((1u << count) - 1u);
}

// Reads a length code from the bits of key from position at, of which
// `available` may be used. Sets the row (the number of selecting zeros,
// kLengthBands for the row with a byte), how many selecting and extra bits
// were read, and whether the code is complete; for an incomplete code with
// its row known, extraKnown of its extra bits were read.
struct LengthParse {
    bool rowKnown = false;
    unsigned row = 0;         // selecting zeros; kLengthBands: the byte row
    unsigned zeros = 0;       // selecting zeros read when the row is open
    unsigned bits = 0;        // bits read
    unsigned extraKnown = 0;  // extra bits read
    unsigned value = 0;       // the length or its known part (extra bits so far)
};

constexpr LengthParse parseLength(unsigned key, unsigned width, unsigned at, unsigned available)
{
    LengthParse p;
    unsigned zeros = 0;
    while (zeros < kLengthBands && zeros < available && keyBit(key, width, at + zeros) == 0)
        ++zeros;
    if (zeros == kLengthBands) {
        p.rowKnown = true;
        p.row = kLengthBands;
        p.bits = kLengthBands;
        p.value = kLongLengthBase;
        return p;
    }
    if (zeros == available) {
        p.zeros = zeros;
        p.bits = zeros;
        return p;
    }
    p.rowKnown = true;
    p.row = zeros;
    const unsigned extra = kLengthExtraBits[zeros];
    const unsigned room = available - zeros - 1;
    p.extraKnown = extra < room ? extra : room;
    p.bits = zeros + 1 + p.extraKnown;
    p.value = keyBits(key, width, at + zeros + 1, p.extraKnown);
    return p;
}

constexpr DecodeTables makeDecodeTables()
{
    DecodeTables t{};
    // The byte row adds only its byte; the complete part adds nothing.
    t.rest[kRestByteRow] = RestEntry{0, 0, 1, 0};
    t.rest[kRestByteRow + 1] = RestEntry{0, 0, 1, 0};
    for (unsigned k = 1; k <= 4; ++k)
        for (unsigned x = 0; x < (1u << k); ++x)
            t.rest[restExtraBitsPart(k) + x] = RestEntry{std::uint8_t(k), std::uint8_t(x), 0, 0};
    for (unsigned zeros = 0; zeros < kLengthBands; ++zeros) {
        const unsigned keyWidth = kLengthKeyBits - zeros;
        for (unsigned key = 0; key < (1u << keyWidth); ++key) {
            // The row continues with the zeros already read in front.
            LengthParse p = parseLength(key, keyWidth + zeros, 0, keyWidth + zeros);
            RestEntry e{};
            const unsigned row = p.rowKnown ? p.row : kLengthBands;  // all zeros: the byte row
            if (row == kLengthBands) {
                e.bits = std::uint8_t(kLengthBands - zeros);
                e.length = kLongLengthBase;
                e.takesByte = 1;
            } else {
                e.bits = std::uint8_t(p.bits - zeros);
                e.length = std::uint8_t(kLengthBase[row] + p.value);
            }
            t.rest[restOpenRowPart(zeros) + key] = e;
        }
    }

    for (unsigned key = 0; key < (1u << kHeadKeyBits); ++key) {
        HeadEntry e{};
        e.rest = kRestComplete;
        e.restShift = 63;
        if (keyBit(key, kHeadKeyBits, 0) == 0 && keyBit(key, kHeadKeyBits, 1) == 1) {
            e.length = kTwoByteMatchLength;
            e.byteShift = 3 << kBitsBeforeByteShift;
            if (keyBit(key, kHeadKeyBits, 2) == 0) {
                e.addend = 1;
                e.bits = 3;
            } else {
                const unsigned x = keyBits(key, kHeadKeyBits, 3, kFarTwoByteExtraBits);
                e.addend = std::uint16_t(kFarTwoByteBase + x + 1);
                e.byteShift |= kFarTwoByteExtraBits;
                e.bits = 3 + kFarTwoByteExtraBits;
            }
        } else if (keyBit(key, kHeadKeyBits, 0) == 0) {
            unsigned band = 0;
            while (band < kDistanceBands && keyBit(key, kHeadKeyBits, 2 + band) == 0)
                ++band;
            const unsigned selecting = band < kDistanceBands ? band + 1 : kDistanceBands;
            const unsigned extra = kDistanceExtraBits[band];
            const unsigned head = 2 + selecting + extra;
            e.addend = std::uint16_t(kDistanceBase[band] +
                                     keyBits(key, kHeadKeyBits, 2 + selecting, extra) + 1);
            e.byteShift = std::uint8_t(extra | ((2 + selecting) << kBitsBeforeByteShift));
            const LengthParse p = parseLength(key, kHeadKeyBits, head, kHeadKeyBits - head);
            e.bits = std::uint8_t(head + p.bits);
            if (!p.rowKnown) {
                e.rest = std::uint16_t(restOpenRowPart(p.zeros));
                e.restShift = std::uint8_t(64 - (kLengthKeyBits - p.zeros));
            } else if (p.row == kLengthBands) {
                e.length = kLongLengthBase;
                e.rest = kRestByteRow;
            } else {
                const unsigned missing = kLengthExtraBits[p.row] - p.extraKnown;
                e.length = std::uint8_t(kLengthBase[p.row] + (p.value << missing));
                if (missing > 0) {
                    e.rest = std::uint16_t(restExtraBitsPart(missing));
                    e.restShift = std::uint8_t(64 - missing);
                }
            }
        }
        t.head[key] = e;
    }
    return t;
}

constexpr DecodeTables kTables = makeDecodeTables();

// Copies a match in the fast region that is longer than two pieces, from
// at least a piece back: may write up to 15 bytes after out + length,
// inside the margin. Each piece is read wholly before the output reaches
// it.
[[gnu::noinline]] void copyFarMatchRest(std::uint8_t* out, std::size_t distance, std::size_t length)
{
    for (std::size_t done = 2 * kWidePiece; done < length; done += kWidePiece)
        copyPiece(out + done, out + done - distance);
}

// Copies a match from less than a piece back, by repeating its period: may
// write up to 15 bytes after out + length, inside the margin.
[[gnu::noinline]] void copyNearMatch(std::uint8_t* out, std::size_t distance, std::size_t length)
{
    const std::uint8_t* from = out - distance;
    if (kWidePiece % distance == 0) {
        // Periods 1, 2, 4 and 8 fill an 8-byte value: the period's bytes
        // times a multiplier with a 1 every `distance` bytes.
        std::uint64_t period = 0;
        std::memcpy(&period, from, distance);
        const std::uint64_t spread = distance == 1   ? 0x0101010101010101u
                                     : distance == 2 ? 0x0001000100010001u
                                     : distance == 4 ? 0x0000000100000001u
                                                     : 1u;
        const std::uint64_t value = period * spread;
        for (std::size_t done = 0; done < length; done += sizeof value)
            std::memcpy(out + done, &value, sizeof value);
        return;
    }
    // Lay one piece of the pattern and step by the largest multiple of the
    // period that fits in it, so every piece starts in phase.
    std::uint8_t pattern[kWidePiece];
    for (std::size_t i = 0; i < kWidePiece;)
        for (std::size_t j = 0; j < distance && i < kWidePiece; ++i, ++j)
            pattern[i] = from[j];
    const std::size_t step = kWidePiece - kWidePiece % distance;
    for (std::size_t done = 0; done < length; done += step)
        copyPiece(out + done, pattern);
}

// Copies a match in the fast region, with the result of a byte-by-byte
// copy: may write up to 31 bytes after out + length, inside the margin.
inline void copyMatchWide(std::uint8_t* out, std::size_t distance, std::size_t length)
{
    if (__builtin_expect(distance < kWidePiece, 0)) {
        copyNearMatch(out, distance, length);
        return;
    }
    // Two pieces cover nearly every match; the second may read what the
    // first wrote, which a byte-by-byte copy would also read.
    copyPiece(out, out - distance);
    copyPiece(out + kWidePiece, out + kWidePiece - distance);
    if (__builtin_expect(length > 2 * kWidePiece, 0))
        copyFarMatchRest(out, distance, length);
}

// The distance of the far two-byte code with byte 255 and bits 111, which
// is the end code; no two-byte match reaches it.
constexpr std::size_t kEndCodeDistance = kEndCodeValue + 1;

[[gnu::noinline]] TokenResult decodeFast(Decoder& d)
{
    if (std::size_t(d.inEnd - d.in) < kFastInputMargin ||
        std::size_t(d.outEnd - d.out) < kFastOutputMargin)
        return TokenResult::more;
    const std::uint8_t* const inLimit = d.inEnd - kFastInputMargin;
    std::uint8_t* const outLimit = d.outEnd - kFastOutputMargin;
    std::uint8_t* const outBegin = d.outBegin;
    const std::uint8_t* in = d.in;
    std::uint8_t* out = d.out;
    unsigned count = d.bitsLeft;
    std::uint32_t ahead = 0;  // the word in the view after the valid bits, or 0
    std::uint64_t view = std::uint64_t(d.word) << 32;
    TokenResult result = TokenResult::more;

    while (in <= inLimit && out <= outLimit) {
        if (count == 0) {
            view = std::uint64_t(loadLittleEndian32(in)) << 32;
            ahead = 0;
            in += kControlWordSize;
            count = 32;
        }
        if (std::int64_t(view) < 0) {
            // The literals flagged at the head of the word are consecutive
            // bytes (no word can lie between them).
            unsigned run = unsigned(__builtin_clzll(~view));
            run = run < count ? run : count;
            std::memcpy(out, in, kLiteralBlock);
            in += run;
            out += run;
            count -= run;
            const std::uint32_t next = loadLittleEndian32(in + 1);
            view = (view << run) ^ (std::uint64_t(next ^ ahead) << (32 - count));
            ahead = next;
            continue;
        }

        // The next lookahead word lies after this token's one or two bytes,
        // and after its word when the token crosses into one.
        std::uint64_t following = loadLittleEndian64(in + 2);
        const HeadEntry* head = &kTables.head[view >> (64 - kHeadKeyBits)];
        const std::uint8_t* byteAt = in;
        if (__builtin_expect((head->byteShift >> kBitsBeforeByteShift) > count, 0)) {
            // The first group runs past the valid bits: its word lies
            // before the distance byte.
            const std::uint32_t word = loadLittleEndian32(in);
            view = (view >> (64 - count) << (64 - count)) | (std::uint64_t(word) << (32 - count));
            ahead = word;
            head = &kTables.head[view >> (64 - kHeadKeyBits)];
            byteAt = in + kControlWordSize;
        }
        const RestEntry& rest = kTables.rest[head->rest + ((view << kHeadKeyBits) >> head->restShift)];
        const unsigned used = head->bits + rest.bits;
        const bool crossed = used > count;
        const std::uint32_t b = *byteAt;
        const std::size_t distance =
            head->addend + (std::size_t(b) << (head->byteShift & ((1u << kBitsBeforeByteShift) - 1)));
        std::size_t length = std::size_t(head->length) + rest.length;
        in += 1;
        if (__builtin_expect(rest.takesByte, 0)) {
            length += in[crossed ? kControlWordSize : 0];
            following = loadLittleEndian64(in + 2);
            in += 1;
        }
        if (crossed)
            in += kControlWordSize;

        // With a crossing, what is left of the word `ahead` becomes the
        // valid bits and the word after it the lookahead; without one, the
        // new lookahead takes the old one's place behind the valid bits.
        // Both candidates are shifts of values known before `used` is.
        const std::uint32_t nextIfCrossed = std::uint32_t(following >> 32);
        const std::uint32_t nextIfNot = std::uint32_t(following);
        const std::uint64_t pair = (std::uint64_t(ahead) << 32) | nextIfCrossed;
        const std::uint64_t swapped = view ^ (std::uint64_t(nextIfNot ^ ahead) << (32 - count));
        const unsigned over = used - count;
        view = crossed ? pair << (over & 63) : swapped << used;
        ahead = crossed ? nextIfCrossed : nextIfNot;
        count = crossed ? 32 - over : count - used;

        if (__builtin_expect(distance == kEndCodeDistance && length == kTwoByteMatchLength, 0)) {
            result = TokenResult::end;
            break;
        }
        if (__builtin_expect(distance > std::size_t(out - outBegin), 0)) {
            result = TokenResult::distanceTooFar;
            break;
        }
        copyMatchWide(out, distance, length);
        out += length;
    }

    d.in = in;
    d.out = out;
    d.word = std::uint32_t((view & ~(~std::uint64_t(0) >> count)) >> 32);
    d.bitsLeft = count;
    return result;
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

    // The fast path gives up only near the ends of the buffers, which never
    // move apart again, so the checked path finishes the stream.
    TokenResult token = decodeFast(d);
    while (token == TokenResult::more)
        token = decodeCheckedToken(d);

    DecodeStatus status = statusOf(token);
    if (result) {
        result->status = status;
        result->produced = std::size_t(d.out - d.outBegin);
        result->consumed = std::size_t(d.in - input);
    }
    return status == DecodeStatus::ok;
}
