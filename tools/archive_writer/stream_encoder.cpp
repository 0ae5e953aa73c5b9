/*
 * Turns bytes into the archive's compressed stream in two stages. A parse splits the input into
 * literals and matches, either greedily or by the cheapest path in bits, and both ways look up
 * earlier data through MatchFinder. writeStream then checks each token and passes it to
 * StreamWriter, which interleaves control words and bytes. The cost functions and the write
 * functions describe the same codes, so they must change together or the optimal parse will
 * minimise the wrong size.
 */
#include "archive_writer/stream_encoder.h"

#include <algorithm>
#include <string.h>
#include <limits>

#include "archive/stream_decoder.h"

namespace {

constexpr unsigned kLiteralBits = 1 + 8;
constexpr unsigned kNearTwoByteBits = 3 + 8;    // 01 0, byte
constexpr unsigned kFarTwoByteBits = 3 + 8 + 3; // 01 1, byte, 3 bits
constexpr size_t kNearTwoByteFarthest = 256;    // distances of the 01 0 form
constexpr unsigned kGeneralMatchPrefixBits = 2; // 00

// Bits of the distance code for a general match at this distance.
unsigned distanceCodeBits(size_t distance) {
    // Each sum is the range prefix, one byte and the low bits. Distance 600 gives value 599 and
    // costs 2 + 8 + 1 = 11 bits.
    size_t value = distance - 1;
    if (value < 512) return 1 + 8 + 1;
    if (value < 1024) return 2 + 8 + 1;
    if (value < 2048) return 3 + 8 + 2;
    if (value < 4096) return 4 + 8 + 3;
    return 4 + 8 + 4;
}

unsigned lengthCodeBits(size_t length) {
    if (length == 3) return 1;
    if (length == 4) return 2;
    if (length <= 6) return 3 + 1;
    if (length <= 10) return 4 + 2;
    if (length <= 26) return 5 + 4;
    return 5 + 8;
}

// Length 3 at distance 1 costs 2 + 10 + 1 = 13 bits, against 27 for three literals.
unsigned generalMatchBits(size_t length, size_t distance) {
    return kGeneralMatchPrefixBits + distanceCodeBits(distance) + lengthCodeBits(length);
}

// Gives 11 or 14 bits, both below the 18 of two literals.
unsigned twoByteMatchBits(size_t distance) {
    return distance <= kNearTwoByteFarthest ? kNearTwoByteBits : kFarTwoByteBits;
}

// Control words and bytes, placed as the decoder expects them.
class StreamWriter {
  public:
    // A full word is stored only when a further bit arrives, so bytes written after its 32nd bit
    // land before the next word. The first bit of a word goes to bit 31 and the last to bit 0.
    void bit(unsigned value) {
        if (!haveWord_ || bitsUsed_ == 32) {
            if (haveWord_) storeWord();
            // Reserved only now that its first bit is written.
            wordAt_ = out_.size();
            out_.resize(out_.size() + kControlWordSize);
            word_ = 0;
            bitsUsed_ = 0;
            haveWord_ = true;
        }
        word_ |= uint32_t(value & 1) << (31 - bitsUsed_);
        ++bitsUsed_;
    }

    // Writes the highest of the count bits first: bits(0x1, 3) gives 0, 0, 1.
    void bits(uint32_t value, unsigned count) {
        while (count > 0) {
            --count;
            bit((value >> count) & 1);
        }
    }

    void byte(uint32_t value) { out_.push_back(uint8_t(value)); }

    // The end code has the form of a far two-byte match: 256 + 255 * 8 + 7 = 2303, which is
    // distance 2304, so no match may use that distance. The last word is stored here even when
    // partly filled. The buffer is moved out, so the writer is finished after this call.
    std::vector<uint8_t> finish() {
        // End code: 01 1, byte 255, bits 111 (v = 2303).
        bits(0x3, 3);
        byte(0xFF);
        bits(0x7, 3);
        storeWord();
        return std::move(out_);
    }

  private:
    // Fills the four bytes reserved at wordAt_, low byte first. It must run before wordAt_ moves
    // to a new word, or the old one stays zero.
    void storeWord() {
        out_[wordAt_] = uint8_t(word_);
        out_[wordAt_ + 1] = uint8_t(word_ >> 8);
        out_[wordAt_ + 2] = uint8_t(word_ >> 16);
        out_[wordAt_ + 3] = uint8_t(word_ >> 24);
    }

    std::vector<uint8_t> out_;
    size_t wordAt_ = 0;
    uint32_t word_ = 0;
    unsigned bitsUsed_ = 0;
    bool haveWord_ = false;
};

// Length 12 at distance 1000 writes 00, then 01, byte 243 and bit 1 for value 999, then 00001 and
// 0001 for the length: 22 bits, as generalMatchBits counts.
void writeGeneralMatch(StreamWriter& w, size_t length, size_t distance) {
    w.bits(0x0, 2);
    uint32_t value = uint32_t(distance - 1);
    if (value < 512) {
        w.bit(1);
        w.byte(value >> 1);
        w.bits(value & 1, 1);
    } else if (value < 1024) {
        w.bits(0x1, 2);
        w.byte((value - 512) >> 1);
        w.bits(value & 1, 1);
    } else if (value < 2048) {
        w.bits(0x1, 3);
        w.byte((value - 1024) >> 2);
        w.bits(value & 3, 2);
    } else if (value < 4096) {
        w.bits(0x1, 4);
        w.byte((value - 2048) >> 3);
        w.bits(value & 7, 3);
    } else {
        w.bits(0x0, 4);
        // The largest value, 8191, gives byte 255 here, so distance 8192 is the farthest this code
        // can hold.
        w.byte((value - 4096) >> 4);
        w.bits(value & 15, 4);
    }

    uint32_t n = uint32_t(length);
    if (n == 3) {
        w.bit(1);
    } else if (n == 4) {
        w.bits(0x1, 2);
    } else if (n <= 6) {
        w.bits(0x1, 3);
        w.bits(n - 5, 1);
    } else if (n <= 10) {
        w.bits(0x1, 4);
        w.bits(n - 7, 2);
    } else if (n <= 26) {
        w.bits(0x1, 5);
        w.bits(n - 11, 4);
    } else {
        w.bits(0x0, 5);
        w.byte(n - 27);
    }
}

void writeTwoByteMatch(StreamWriter& w, size_t distance) {
    w.bits(0x1, 2);
    if (distance <= kNearTwoByteFarthest) {
        w.bit(0);
        w.byte(uint32_t(distance - 1));
    } else {
        // Distance 300 gives value 43, written as byte 5 and bits 3.
        uint32_t value = uint32_t(distance - 1) - 256;
        w.bit(1);
        w.byte(value >> 3);
        w.bits(value & 7, 3);
    }
}

struct Match {
    uint32_t length;
    uint32_t distance;
};

// Hash chains over 3-byte prefixes for general matches, and the last
// position of every 2-byte value for the nearest two-byte match.
class MatchFinder {
  public:
    MatchFinder(const uint8_t* data, size_t size, unsigned maxChainSteps)
        : data_(data), size_(size), maxChainSteps_(maxChainSteps), head3_(kHashSize, kNone), prev_(size, kNone),
          head2_(1u << 16, kNone) {}

    // Makes every position before pos findable.
    void insertUpTo(size_t pos) {
        // Positions enter once and in rising order, so each chain runs from the nearest position
        // to the farthest. Positions skipped inside a match are caught up on the next call.
        for (; inserted_ < pos; ++inserted_) {
            size_t i = inserted_;
            if (i + 2 < size_) {
                uint32_t h = hash3(i);
                prev_[i] = head3_[h];
                head3_[h] = int32_t(i);
            }
            // Overwriting keeps just the latest position of each pair, which is the nearest one
            // for a search.
            if (i + 1 < size_) head2_[pair(i)] = int32_t(i);
        }
    }

    // General matches at pos (all earlier positions inserted), nearest
    // first, each longer than the one before. Returns how many.
    size_t findMatches(size_t pos, Match* matches) const {
        if (pos + kShortestGeneralMatch > size_) return 0;
        size_t limit = std::min(kLongestMatch, size_ - pos);
        size_t count = 0;
        // Starting at 2 makes 3 the shortest length accepted, which also drops hash collisions
        // that share fewer bytes.
        size_t best = kShortestGeneralMatch - 1;
        int32_t candidate = head3_[hash3(pos)];
        for (unsigned steps = 0; candidate != kNone && steps < maxChainSteps_; ++steps) {
            size_t distance = pos - size_t(candidate);
            // Later candidates on the chain are farther still, so the search can end here.
            if (distance > kWindowSize) break;
            const uint8_t* a = data_ + pos;
            const uint8_t* b = data_ + candidate;
            // A longer match must agree at offset best, so this one byte rejects most candidates
            // cheaply. The offset stays in range because a match that reaches limit ends the loop.
            if (b[best] == a[best]) {
                size_t length = commonLength(a, b, limit);
                if (length > best) {
                    best = length;
                    // Lengths rise strictly from 3, so the caller's array of kLongestMatch entries
                    // cannot overflow.
                    matches[count++] = Match{uint32_t(length), uint32_t(distance)};
                    if (length == limit) break;
                }
            }
            candidate = prev_[size_t(candidate)];
        }
        return count;
    }

    // Distance of the nearest two-byte match at pos, or 0 when there is
    // none within reach.
    size_t twoByteDistance(size_t pos) const {
        if (pos + kTwoByteMatchLength > size_) return 0;
        int32_t last = head2_[pair(pos)];
        if (last == kNone) return 0;
        size_t distance = pos - size_t(last);
        return distance <= kTwoByteMatchFarthest ? distance : 0;
    }

  private:
    // Positions are kept as int32_t so that -1 can mark an empty slot, which limits them to 2^31 -
    // 1.
    static constexpr int32_t kNone = -1;
    static constexpr unsigned kHashBits = 16;
    static constexpr size_t kHashSize = size_t(1) << kHashBits;

    uint32_t hash3(size_t i) const {
        uint32_t v = uint32_t(data_[i]) | (uint32_t(data_[i + 1]) << 8) | (uint32_t(data_[i + 2]) << 16);
        // Different triples can share a slot, so a candidate from head3_ is no match until its
        // bytes are compared.
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    uint32_t pair(size_t i) const { return uint32_t(data_[i]) | (uint32_t(data_[i + 1]) << 8); }

    // The two ranges may overlap, since a match may run into the bytes it produces: a run of one
    // byte matches at distance 1.
    static size_t commonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
        size_t n = 0;
        while (n + 8 <= limit) {
            uint64_t x, y;
            memcpy(&x, a + n, 8);
            memcpy(&y, b + n, 8);
            // Relies on little-endian loads, where the lowest differing bit lies in the first
            // differing byte: bit 17 means 2 equal bytes. The builtin is undefined for 0, hence
            // the test first.
            if (x != y) return n + size_t(__builtin_ctzll(x ^ y) >> 3);
            n += 8;
        }
        while (n < limit && a[n] == b[n]) ++n;
        return n;
    }

    const uint8_t* data_;
    size_t size_;
    unsigned maxChainSteps_;
    size_t inserted_ = 0;
    std::vector<int32_t> head3_;
    std::vector<int32_t> prev_;
    std::vector<int32_t> head2_;
};

std::vector<StreamToken> parseGreedy(const uint8_t* data, size_t size, const EncoderOptions& options) {
    std::vector<StreamToken> tokens;
    MatchFinder finder(data, size, options.maxChainSteps);
    Match matches[kLongestMatch];
    size_t pos = 0;
    while (pos < size) {
        finder.insertUpTo(pos);
        size_t found = finder.findMatches(pos, matches);
        StreamToken token{1, 0};
        if (found > 0) {
            // findMatches returns rising lengths, so the last entry is the longest.
            token = StreamToken{uint16_t(matches[found - 1].length), uint16_t(matches[found - 1].distance)};
        } else if (size_t distance = finder.twoByteDistance(pos)) {
            token = StreamToken{uint16_t(kTwoByteMatchLength), uint16_t(distance)};
        }
        tokens.push_back(token);
        pos += token.length;
    }
    return tokens;
}

// Shortest path over positions: price[i] is the fewest bits that encode
// data[0, i); every position is expanded with a literal, its nearest
// two-byte match and, for every length, the nearest general match that
// reaches it. A match of the longest possible length is taken as it stands
// and the positions it covers are not expanded, which keeps long runs fast.
std::vector<StreamToken> parseOptimal(const uint8_t* data, size_t size, const EncoderOptions& options) {
    constexpr uint64_t kUnreached = std::numeric_limits<uint64_t>::max();
    std::vector<uint64_t> price(size + 1, kUnreached);
    std::vector<StreamToken> arrival(size + 1, StreamToken{0, 0});
    price[0] = 0;

    auto relax = [&](size_t to, uint64_t cost, StreamToken token) {
        // On equal cost the token offered first stays, so a literal wins a tie with a match.
        if (cost < price[to]) {
            price[to] = cost;
            arrival[to] = token;
        }
    };

    MatchFinder finder(data, size, options.maxChainSteps);
    Match matches[kLongestMatch];
    size_t skipUntil = 0;
    for (size_t pos = 0; pos < size; ++pos) {
        if (pos < skipUntil) continue;
        finder.insertUpTo(pos);
        // Always a reached price: an expanded position prices the next one through its literal,
        // and a skip ends at a position its long match has priced.
        uint64_t here = price[pos];

        relax(pos + 1, here + kLiteralBits, StreamToken{1, 0});
        if (size_t distance = finder.twoByteDistance(pos))
            relax(pos + kTwoByteMatchLength, here + twoByteMatchBits(distance),
                  StreamToken{uint16_t(kTwoByteMatchLength), uint16_t(distance)});

        size_t found = finder.findMatches(pos, matches);
        // length carries over from one match to the next. With matches of length 5 at distance 10
        // and length 9 at distance 700, lengths 3 to 5 use distance 10 and 6 to 9 use 700. The
        // nearer one never costs more.
        size_t length = kShortestGeneralMatch;
        for (size_t m = 0; m < found; ++m) {
            size_t distance = matches[m].distance;
            for (; length <= matches[m].length; ++length)
                relax(pos + length, here + generalMatchBits(length, distance),
                      StreamToken{uint16_t(length), uint16_t(distance)});
        }
        if (found > 0 && matches[found - 1].length == kLongestMatch) skipUntil = pos + kLongestMatch;
    }

    std::vector<StreamToken> tokens;
    // Walks back from the end by each arrival's length, so the tokens come out last first and need
    // the reversal. Empty input yields none.
    for (size_t pos = size; pos > 0; pos -= arrival[pos].length) tokens.push_back(arrival[pos]);
    std::reverse(tokens.begin(), tokens.end());
    return tokens;
}

// Whether a token at pos stays inside data and keeps the format's ranges.
bool tokenFits(const StreamToken& token, size_t pos, size_t size) {
    // The subtraction cannot wrap, as writeStream keeps pos at or below size by checking each
    // token before it advances.
    if (token.length == 0 || token.length > size - pos) return false;
    if (token.length == 1) return true;
    if (token.distance == 0 || token.distance > pos) return false;
    if (token.length == kTwoByteMatchLength) return token.distance <= kTwoByteMatchFarthest;
    return token.length <= kLongestMatch && token.distance <= kWindowSize;
}

} // namespace

unsigned tokenCostBits(const StreamToken& token) {
    if (token.length == 1) return kLiteralBits;
    if (token.length == kTwoByteMatchLength) return twoByteMatchBits(token.distance);
    return generalMatchBits(token.length, token.distance);
}

std::vector<StreamToken> parseStream(const uint8_t* data, size_t size, const EncoderOptions& options) {
    if (options.strategy == ParseStrategy::greedy) return parseGreedy(data, size, options);
    return parseOptimal(data, size, options);
}

std::vector<uint8_t> writeStream(const uint8_t* data, size_t size, const std::vector<StreamToken>& tokens) {
    StreamWriter w;
    size_t pos = 0;
    for (const StreamToken& token : tokens) {
        if (!tokenFits(token, pos, size)) return {};
        if (token.length == 1) {
            w.bit(1);
            w.byte(data[pos]);
        } else if (token.length == kTwoByteMatchLength) {
            writeTwoByteMatch(w, token.distance);
        } else {
            writeGeneralMatch(w, token.length, token.distance);
        }
        pos += token.length;
    }
    // Tokens that stop short of the end are refused too, before any end code is written.
    if (pos != size) return {};
    return w.finish();
}

// For empty input the result is the end code alone: one 4-byte control word and one byte.
std::vector<uint8_t> compressStream(const uint8_t* data, size_t size, const EncoderOptions& options) {
    return writeStream(data, size, parseStream(data, size, options));
}
