// Stream decoder; the token table is in stream_decoder.h.
//
// Two paths with byte-identical results. The fast path runs while the input
// holds at least the most one of its steps can read and the output has room
// for the longest match plus the spill of its wide copies, so it tests
// neither; it decodes a token's control bits through two table reads and
// copies in 16-byte pieces, writing ahead of the output position but never
// past the output's end. The checked path finishes the stream near the ends
// of the buffers; it reads one bit at a time where a word boundary may fall
// and tests every read and write. Both test match distances against the
// output written so far.
#include "archive/stream_decoder.h"

#include <string.h>

namespace {

enum class TokenResult { more, end, inputTruncated, outputOverrun, distanceTooFar };

struct Decoder {
    const uint8_t* in;
    const uint8_t* inEnd;
    uint8_t* outBegin;
    uint8_t* out;
    uint8_t* outEnd;
    uint32_t word;     // unconsumed control bits, left-aligned, the rest 0
    unsigned bitsLeft; // how many of them
    bool truncated;    // a read ran past the input
};

inline uint32_t loadLittleEndian32(const uint8_t* p) {
    uint32_t value;
    memcpy(&value, p, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap32(value);
#endif
    return value;
}

inline uint64_t loadLittleEndian64(const uint8_t* p) {
    uint64_t value;
    memcpy(&value, p, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap64(value);
#endif
    return value;
}

inline void storeLittleEndian64(uint8_t* p, uint64_t value) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap64(value);
#endif
    memcpy(p, &value, sizeof value);
}

// The distance and length codes, row by row, indexed by the number of
// zeros that select the row.
constexpr unsigned kDistanceBands = 4; // selecting zeros of the last row
constexpr uint32_t kDistanceBase[kDistanceBands + 1] = {0, 512, 1024, 2048, 4096};
constexpr unsigned kDistanceExtraBits[kDistanceBands + 1] = {1, 1, 2, 3, 4};
constexpr unsigned kLengthBands = 5; // selecting zeros of the row with a byte
constexpr uint32_t kLengthBase[kLengthBands] = {3, 4, 5, 7, 11};
constexpr unsigned kLengthExtraBits[kLengthBands] = {0, 0, 1, 2, 4};
constexpr uint32_t kLongLengthBase = 27;
// Extra bits of the far two-byte match.
constexpr unsigned kFarTwoByteExtraBits = 3;
constexpr uint32_t kFarTwoByteBase = 256;

// ---------------------------------------------------------------------------
// Checked path: every read and write tested, one bit at a time where the
// current word may run out.

// A word is loaded only here, when a bit is needed and the current word is
// used up. A missing word or byte marks the decoder truncated and reads as
// zero; every token tests the mark before it acts.
inline void loadControlWord(Decoder& d) {
    if (size_t(d.inEnd - d.in) < kControlWordSize) {
        d.truncated = true;
        d.word = 0;
        d.bitsLeft = 32;
        return;
    }
    d.word = loadLittleEndian32(d.in);
    d.in += kControlWordSize;
    d.bitsLeft = 32;
}

inline uint32_t readBit(Decoder& d) {
    if (d.bitsLeft == 0) loadControlWord(d);
    uint32_t bit = d.word >> 31;
    d.word <<= 1;
    --d.bitsLeft;
    return bit;
}

// count is 0 to 4.
inline uint32_t readBits(Decoder& d, unsigned count) {
    if (d.bitsLeft >= count) {
        // Two shifts, so that a count of 0 yields 0 without a shift by 32.
        uint32_t value = (d.word >> 1) >> (31 - count);
        d.word <<= count;
        d.bitsLeft -= count;
        return value;
    }
    uint32_t value = 0;
    for (unsigned i = 0; i < count; ++i) value = (value << 1) | readBit(d);
    return value;
}

inline uint32_t readByte(Decoder& d) {
    if (d.in == d.inEnd) {
        d.truncated = true;
        return 0;
    }
    return *d.in++;
}

// Reads a selecting prefix of up to maxZeros zeros ended by a one (the one
// is absent after maxZeros zeros) and returns the number of zeros. When
// the current word holds the whole prefix, it is taken in one step.
inline unsigned readZeroRun(Decoder& d, unsigned maxZeros) {
    if (d.bitsLeft >= maxZeros) {
        uint32_t stop = 0x80000000u >> maxZeros;
        unsigned zeros = unsigned(__builtin_clz(d.word | stop));
        unsigned used = zeros < maxZeros ? zeros + 1 : maxZeros;
        d.word <<= used;
        d.bitsLeft -= used;
        return zeros;
    }
    unsigned zeros = 0;
    while (zeros < maxZeros && !readBit(d)) ++zeros;
    return zeros;
}

// Distance code; returns v (distance - 1).
inline uint32_t readDistanceValue(Decoder& d) {
    unsigned band = readZeroRun(d, kDistanceBands);
    uint32_t b = readByte(d);
    unsigned extra = kDistanceExtraBits[band];
    return kDistanceBase[band] + (b << extra) + readBits(d, extra);
}

inline size_t readLength(Decoder& d) {
    unsigned band = readZeroRun(d, kLengthBands);
    if (band == kLengthBands) return kLongLengthBase + readByte(d);
    return kLengthBase[band] + readBits(d, kLengthExtraBits[band]);
}

// Copies length bytes from distance bytes back, with the result of a
// byte-by-byte copy, writing nothing after out + length. The caller has
// checked both ends.
inline void copyMatchExact(uint8_t* out, size_t distance, size_t length) {
    const uint8_t* from = out - distance;
    if (distance >= 4) {
        // Each four-byte piece is read wholly before the output reaches it.
        for (; length >= 4; length -= 4, out += 4, from += 4) memcpy(out, from, 4);
        for (; length > 0; --length) *out++ = *from++;
    } else if (distance == 1) {
        memset(out, from[0], length);
    } else {
        // Distances 2 and 3: repeat the last 2 or 3 bytes. Twelve is a
        // multiple of both, so every piece continues the cycle in phase.
        uint8_t pattern[12];
        for (size_t i = 0; i < sizeof pattern; ++i) pattern[i] = from[i % distance];
        for (; length >= sizeof pattern; length -= sizeof pattern, out += sizeof pattern)
            memcpy(out, pattern, sizeof pattern);
        memcpy(out, pattern, length);
    }
}

TokenResult decodeCheckedToken(Decoder& d) {
    if (readBit(d)) {
        uint8_t literal = uint8_t(readByte(d));
        if (d.truncated) return TokenResult::inputTruncated;
        if (d.out == d.outEnd) return TokenResult::outputOverrun;
        *d.out++ = literal;
        return TokenResult::more;
    }

    size_t distance;
    size_t length;
    if (readBit(d)) {
        length = kTwoByteMatchLength;
        if (!readBit(d)) {
            distance = readByte(d) + 1;
        } else {
            uint32_t b = readByte(d);
            uint32_t value = kFarTwoByteBase + (b << kFarTwoByteExtraBits) + readBits(d, kFarTwoByteExtraBits);
            if (d.truncated) return TokenResult::inputTruncated;
            if (value == kEndCodeValue) return TokenResult::end;
            distance = value + 1;
        }
    } else {
        distance = readDistanceValue(d) + 1;
        length = readLength(d);
    }

    if (d.truncated) return TokenResult::inputTruncated;
    if (distance > size_t(d.out - d.outBegin)) return TokenResult::distanceTooFar;
    if (length > size_t(d.outEnd - d.out)) return TokenResult::outputOverrun;
    copyMatchExact(d.out, distance, length);
    d.out += length;
    return TokenResult::more;
}

// ---------------------------------------------------------------------------
// Fast path.
//
// The control bits are kept left-aligned in a 64-bit view: the `count` bits
// of the current word not yet consumed, then `ahead`, the word that lies
// after the next byte (at in + 1), then zeros. Within a match token the
// bits between two whole bytes form one group: the first group (the kind
// and the selecting bits of the distance) ends before the distance byte,
// the second (extra distance bits and the length code) after it. When the
// first group fits in the current word, which is nearly always, any bit the
// token needs beyond that word lies in the word after the distance byte, so
// the view holds all of the token's bits. When it does not, the word lies
// at the current position and the view is rebuilt with that word.
//
// A match token takes two table reads: one keyed by its first
// kHeadKeyBits bits, and one keyed by the bits after them in the part of
// the second table that the first read picks, for what remains of the
// length code. Everything else is known from the first read.
//
// Each token leaves the view ready for the next: the word after the bytes
// the token reads is loaded before the token's length is known, both for
// the case where the token crosses into the next word and for the case
// where it does not, and the right one is chosen at the end.

// Pieces of 16 bytes: the widest plain load and store on every target.
constexpr size_t kWidePiece = 16;
// The literals flagged in one word are copied as one 32-byte block.
constexpr size_t kLiteralBlock = 32;
// Most input one fast step can read: a control word, the block of up to 32
// literals it flags and the word after the byte that follows them. A match
// step reads less: a word, then its two bytes and the words that may follow
// them, 11 bytes from where it starts.
constexpr size_t kFastInputMargin = kControlWordSize + kLiteralBlock + 1 + kControlWordSize;
// Most output one fast step can write: the longest match and the spill of
// its last 16-byte piece, which later steps overwrite.
constexpr size_t kFastOutputMargin = kLongestMatch + kWidePiece;
static_assert(kFastOutputMargin >= 2 * kWidePiece && kFastOutputMargin >= kLiteralBlock,
              "the output margin holds every wide copy");

// Bits of the first key: the kind (3 bits at most), the selecting bits of
// the distance (up to 4 after the kind's 2) and its extra bits (up to 4),
// or the far two-byte match's 3 extra bits; what is left of the key is the
// start of the length code.
constexpr unsigned kHeadKeyBits = 10;
// Bits of the second key: the most a length code can still need after the
// first key, 5 selecting bits and 4 extra bits.
constexpr unsigned kRestKeyBits = 9;

// What the bits after the first key add to the length code.
struct RestEntry {
    uint8_t bits;
    uint8_t length;    // added to the head's length
    uint8_t takesByte; // the row 00000: the length's byte follows the code
    uint8_t unused;
};

// The second table has one part for each state in which the first key can
// leave a length code, keyed by as many bits as that state can still read:
// complete (1 bit, nothing to add), the byte row chosen (1 bit, only the
// byte to add), k extra bits missing (k bits, k = 1 to 4), or z selecting
// zeros read and the row still open (9 - z bits, z = 0 to 4).
constexpr unsigned kRestComplete = 0;
constexpr unsigned kRestByteRow = 2;
constexpr unsigned kRestExtraBits = 4;                             // parts of 2, 4, 8, 16
constexpr unsigned kRestOpenRow = kRestExtraBits + 2 + 4 + 8 + 16; // parts of 512, 256, ... 32
constexpr unsigned kRestEntries = kRestOpenRow + 512 + 256 + 128 + 64 + 32;

// What the first kHeadKeyBits bits of a match token (first bit 0) say. The
// second key is (view << kHeadKeyBits) >> restShift, one bit for the parts
// that need none.
struct HeadEntry {
    uint16_t addend = 0;           // distance = addend + (byte << byteShift)
    uint16_t rest = kRestComplete; // where its part of the second table begins
    uint8_t shifts = 0;            // byteShift, and bitsBeforeByte above kBitsBeforeByteAt
    uint8_t bits = 0;              // control bits the entry accounts for
    uint8_t length = 0;            // the length, or what the first key tells of it
    uint8_t restShift = 63;
};

constexpr unsigned kBitsBeforeByteAt = 4;
constexpr unsigned kByteShiftMask = (1u << kBitsBeforeByteAt) - 1;

constexpr unsigned restExtraBitsPart(unsigned missing) {
    return kRestExtraBits + (1u << missing) - 2;
}

constexpr unsigned restOpenRowPart(unsigned zeros) {
    return kRestOpenRow + 1024 - (1024u >> zeros);
}

struct DecodeTables {
    HeadEntry head[1u << kHeadKeyBits];
    RestEntry rest[kRestEntries];
};

// Bit `at` of a key of `width` bits, counted from its most significant bit.
constexpr unsigned keyBit(unsigned key, unsigned width, unsigned at) {
    return (key >> (width - 1 - at)) & 1u;
}

// `count` bits of a key from bit `at`, most significant first.
constexpr unsigned keyBits(unsigned key, unsigned width, unsigned at, unsigned count) {
    return count == 0 ? 0 : (key >> (width - at - count)) & ((1u << count) - 1u);
}

// How far the bits of a key, from bit `at` on and `available` of them,
// take a length code.
struct LengthParse {
    bool rowKnown = false;
    unsigned row = 0;        // its selecting zeros; kLengthBands: the byte row
    unsigned zeros = 0;      // selecting zeros read while the row is open
    unsigned bits = 0;       // bits read
    unsigned extraKnown = 0; // extra bits read
    unsigned value = 0;      // those extra bits, or kLongLengthBase for the byte row
};

constexpr LengthParse parseLength(unsigned key, unsigned width, unsigned at, unsigned available) {
    LengthParse p;
    unsigned zeros = 0;
    while (zeros < kLengthBands && zeros < available && keyBit(key, width, at + zeros) == 0) ++zeros;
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

constexpr void fillRestTable(DecodeTables& t) {
    t.rest[kRestByteRow] = RestEntry{0, 0, 1, 0};
    t.rest[kRestByteRow + 1] = RestEntry{0, 0, 1, 0};
    for (unsigned missing = 1; missing <= 4; ++missing)
        for (unsigned x = 0; x < (1u << missing); ++x)
            t.rest[restExtraBitsPart(missing) + x] = RestEntry{uint8_t(missing), uint8_t(x), 0, 0};
    for (unsigned zeros = 0; zeros < kLengthBands; ++zeros) {
        const unsigned width = kRestKeyBits - zeros;
        for (unsigned key = 0; key < (1u << width); ++key) {
            // The zeros read before stand in front of the key; nine bits
            // always finish the code.
            const LengthParse p = parseLength(key, width + zeros, 0, width + zeros);
            RestEntry e{};
            e.bits = uint8_t(p.bits - zeros);
            if (p.row == kLengthBands) {
                e.length = kLongLengthBase;
                e.takesByte = 1;
            } else {
                e.length = uint8_t(kLengthBase[p.row] + p.value);
            }
            t.rest[restOpenRowPart(zeros) + key] = e;
        }
    }
}

constexpr HeadEntry twoByteHead(unsigned key) {
    HeadEntry e{};
    e.length = kTwoByteMatchLength;
    e.shifts = 3 << kBitsBeforeByteAt;
    if (keyBit(key, kHeadKeyBits, 2) == 0) {
        e.addend = 1;
        e.bits = 3;
    } else {
        e.addend = uint16_t(kFarTwoByteBase + keyBits(key, kHeadKeyBits, 3, kFarTwoByteExtraBits) + 1);
        e.shifts |= kFarTwoByteExtraBits;
        e.bits = 3 + kFarTwoByteExtraBits;
    }
    return e;
}

constexpr HeadEntry generalHead(unsigned key) {
    unsigned band = 0;
    while (band < kDistanceBands && keyBit(key, kHeadKeyBits, 2 + band) == 0) ++band;
    const unsigned selecting = band < kDistanceBands ? band + 1 : kDistanceBands;
    const unsigned extra = kDistanceExtraBits[band];
    const unsigned distanceBits = 2 + selecting + extra;
    HeadEntry e{};
    e.addend = uint16_t(kDistanceBase[band] + keyBits(key, kHeadKeyBits, 2 + selecting, extra) + 1);
    e.shifts = uint8_t(extra | ((2 + selecting) << kBitsBeforeByteAt));
    const LengthParse p = parseLength(key, kHeadKeyBits, distanceBits, kHeadKeyBits - distanceBits);
    e.bits = uint8_t(distanceBits + p.bits);
    if (!p.rowKnown) {
        e.rest = uint16_t(restOpenRowPart(p.zeros));
        e.restShift = uint8_t(64 - (kRestKeyBits - p.zeros));
    } else if (p.row == kLengthBands) {
        e.length = kLongLengthBase;
        e.rest = kRestByteRow;
    } else {
        const unsigned missing = kLengthExtraBits[p.row] - p.extraKnown;
        e.length = uint8_t(kLengthBase[p.row] + (p.value << missing));
        if (missing > 0) {
            e.rest = uint16_t(restExtraBitsPart(missing));
            e.restShift = uint8_t(64 - missing);
        }
    }
    return e;
}

constexpr DecodeTables makeDecodeTables() {
    DecodeTables t{};
    fillRestTable(t);
    // Keys that begin with 1 are literals, which never reach the table.
    for (unsigned key = 0; key < (1u << (kHeadKeyBits - 1)); ++key)
        t.head[key] = keyBit(key, kHeadKeyBits, 1) ? twoByteHead(key) : generalHead(key);
    return t;
}

constexpr DecodeTables kTables = makeDecodeTables();

inline void copyPiece(uint8_t* to, const uint8_t* from) {
    memcpy(to, from, kWidePiece);
}

// The rest of a match longer than two pieces, from at least a piece back:
// may write up to 15 bytes after out + length. Each piece is read wholly
// before the output reaches it.
[[gnu::noinline]] void copyFarMatchRest(uint8_t* out, size_t distance, size_t length) {
    for (size_t done = 2 * kWidePiece; done < length; done += kWidePiece) copyPiece(out + done, out + done - distance);
}

// A match from less than a piece back, by repeating its period: may write
// up to 15 bytes after out + length.
[[gnu::noinline]] void copyNearMatch(uint8_t* out, size_t distance, size_t length) {
    const uint8_t* from = out - distance;
    if (kWidePiece % distance == 0) {
        // Periods 1, 2, 4 and 8: the period times a multiplier with a one
        // in every period's lowest byte gives eight bytes of the pattern.
        uint64_t period = 0;
        for (size_t i = 0; i < distance; ++i) period |= uint64_t(from[i]) << (8 * i);
        const uint64_t spread = distance == 1   ? 0x0101010101010101u
                                : distance == 2 ? 0x0001000100010001u
                                : distance == 4 ? 0x0000000100000001u
                                                : 1u;
        const uint64_t eight = period * spread;
        for (size_t done = 0; done < length; done += sizeof eight) storeLittleEndian64(out + done, eight);
        return;
    }
    // Other periods: lay sixteen bytes of the pattern and step by the
    // largest multiple of the period that fits in them, so that every
    // piece starts in phase. The pattern is kept in registers; a piece
    // assembled in memory byte by byte would be slow to read back whole.
    uint64_t low = 0;
    uint64_t high = 0;
    for (size_t i = 0, j = 0; i < kWidePiece; ++i) {
        const uint64_t byte = from[j];
        if (i < 8)
            low |= byte << (8 * i);
        else
            high |= byte << (8 * (i - 8));
        if (++j == distance) j = 0;
    }
    const size_t step = kWidePiece - kWidePiece % distance;
    for (size_t done = 0; done < length; done += step) {
        storeLittleEndian64(out + done, low);
        storeLittleEndian64(out + done + 8, high);
    }
}

// A match in the fast region, with the result of a byte-by-byte copy: may
// write up to 31 bytes after out + length, inside the output margin.
inline void copyMatchWide(uint8_t* out, size_t distance, size_t length) {
    if (__builtin_expect(distance < kWidePiece, 0)) {
        copyNearMatch(out, distance, length);
        return;
    }
    // Two pieces cover nearly every match; the second may read what the
    // first wrote, as a byte-by-byte copy would.
    copyPiece(out, out - distance);
    copyPiece(out + kWidePiece, out + kWidePiece - distance);
    if (__builtin_expect(length > 2 * kWidePiece, 0)) copyFarMatchRest(out, distance, length);
}

// The distance that the far two-byte code with byte 255 and bits 111, the
// end code, would have; no two-byte match reaches it.
constexpr size_t kEndCodeDistance = kEndCodeValue + 1;

// Decodes while the buffers have room for a step, then hands the state back
// to the checked path. Out of line, so that the loop has the registers.
[[gnu::noinline]] TokenResult decodeFast(Decoder& d) {
    if (size_t(d.inEnd - d.in) < kFastInputMargin || size_t(d.outEnd - d.out) < kFastOutputMargin)
        return TokenResult::more;
    const uint8_t* const inLimit = d.inEnd - kFastInputMargin;
    uint8_t* const outLimit = d.outEnd - kFastOutputMargin;
    uint8_t* const outBegin = d.outBegin;
    const uint8_t* in = d.in;
    uint8_t* out = d.out;
    unsigned count = d.bitsLeft;
    // With no bits left the loop takes the next word itself.
    uint32_t ahead = count > 0 ? loadLittleEndian32(in + 1) : 0;
    uint64_t view = (uint64_t(d.word) << 32) | (uint64_t(ahead) << (32 - count));
    TokenResult result = TokenResult::more;

    while (in <= inLimit && out <= outLimit) {
        if (count == 0) {
            // The word lies here. No token crosses a full word, so its
            // lookahead is not needed until the next token.
            view = uint64_t(loadLittleEndian32(in)) << 32;
            ahead = 0;
            in += kControlWordSize;
            count = 32;
        }
        if (view >> 63) {
            // The literals flagged at the head of the word are consecutive
            // bytes (no word can lie between them). The run stops at the
            // word's end, not in the lookahead.
            unsigned run = unsigned(__builtin_clzll(~view));
            run = run < count ? run : count;
            memcpy(out, in, kLiteralBlock);
            in += run;
            out += run;
            count -= run;
            const uint32_t next = loadLittleEndian32(in + 1);
            view = (view << run) ^ (uint64_t(next ^ ahead) << (32 - count));
            ahead = next;
            continue;
        }

        // The words that may follow this token: after its one byte, or
        // after the byte and the word it crosses into.
        uint64_t following = loadLittleEndian64(in + 2);
        const HeadEntry* head = &kTables.head[view >> (64 - kHeadKeyBits)];
        const uint8_t* byteAt = in;
        if (__builtin_expect((head->shifts >> kBitsBeforeByteAt) > count, 0)) {
            // The first group runs past the valid bits: the word it needs
            // lies before the distance byte.
            const uint32_t word = loadLittleEndian32(in);
            view ^= uint64_t(word ^ ahead) << (32 - count);
            ahead = word;
            head = &kTables.head[view >> (64 - kHeadKeyBits)];
            byteAt = in + kControlWordSize;
        }
        const RestEntry& rest = kTables.rest[head->rest + ((view << kHeadKeyBits) >> head->restShift)];
        const unsigned used = head->bits + rest.bits;
        const bool crossed = used > count;
        const uint32_t b = *byteAt;
        const size_t distance = head->addend + (size_t(b) << (head->shifts & kByteShiftMask));
        size_t length = size_t(head->length) + rest.length;
        in += 1;
        if (__builtin_expect(rest.takesByte, 0)) {
            // The length byte comes after the code, so after the word the
            // code crossed into; the words that may follow move one on.
            length += in[crossed ? kControlWordSize : 0];
            following = loadLittleEndian64(in + 2);
            in += 1;
        }
        if (crossed) in += kControlWordSize;

        // With a crossing, what is left of `ahead` becomes the valid bits
        // and the word after it the lookahead; without one, the new
        // lookahead takes the old one's place behind the valid bits. Both
        // are one shift of values known before `used` is.
        const uint32_t nextIfCrossed = uint32_t(following >> 32);
        const uint32_t nextIfNot = uint32_t(following);
        const uint64_t pair = (uint64_t(ahead) << 32) | nextIfCrossed;
        const uint64_t swapped = view ^ (uint64_t(nextIfNot ^ ahead) << (32 - count));
        const unsigned over = used - count;
        view = crossed ? pair << over : swapped << used;
        ahead = crossed ? nextIfCrossed : nextIfNot;
        count = crossed ? 32 - over : count - used;

        if (__builtin_expect(distance == kEndCodeDistance && length == kTwoByteMatchLength, 0)) {
            result = TokenResult::end;
            break;
        }
        if (__builtin_expect(distance > size_t(out - outBegin), 0)) {
            result = TokenResult::distanceTooFar;
            break;
        }
        copyMatchWide(out, distance, length);
        out += length;
    }

    d.in = in;
    d.out = out;
    d.word = uint32_t((view & ~(~uint64_t(0) >> count)) >> 32);
    d.bitsLeft = count;
    return result;
}

DecodeStatus statusOf(TokenResult token) {
    switch (token) {
    case TokenResult::inputTruncated: return DecodeStatus::inputTruncated;
    case TokenResult::outputOverrun: return DecodeStatus::outputOverrun;
    case TokenResult::distanceTooFar: return DecodeStatus::distanceTooFar;
    case TokenResult::more:
    case TokenResult::end: break;
    }
    return DecodeStatus::ok;
}

} // namespace

bool decompressBlock(uint8_t* output, size_t outputCapacity, const uint8_t* input, size_t inputLength,
                     DecodeResult* result) {
    Decoder d;
    d.in = input;
    d.inEnd = input + inputLength;
    d.outBegin = output;
    d.out = output;
    d.outEnd = output + outputCapacity;
    d.word = 0;
    d.bitsLeft = 0; // the first bit of the first token loads the first word
    d.truncated = false;

    // The fast path gives up only near the ends of the buffers, which never
    // move apart again, so the checked path finishes the stream.
    TokenResult token = decodeFast(d);
    while (token == TokenResult::more) token = decodeCheckedToken(d);

    DecodeStatus status = statusOf(token);
    if (result) {
        result->status = status;
        result->produced = size_t(d.out - d.outBegin);
        result->consumed = size_t(d.in - input);
    }
    return status == DecodeStatus::ok;
}
