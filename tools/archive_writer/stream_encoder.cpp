#include "stream_encoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "stream_decoder.h"

namespace {

constexpr unsigned kLiteralBits = 1 + 8;
constexpr unsigned kNearTwoByteBits = 3 + 8;      // 01 0, byte
constexpr unsigned kFarTwoByteBits = 3 + 8 + 3;   // 01 1, byte, 3 bits
constexpr std::size_t kNearTwoByteFarthest = 256; // distances of the 01 0 form
constexpr unsigned kGeneralMatchPrefixBits = 2;   // 00

// Bits of the distance code for a general match at this distance.
unsigned distanceCodeBits(std::size_t distance) {
    std::size_t value = distance - 1;
    if (value < 512) return 1 + 8 + 1;
    if (value < 1024) return 2 + 8 + 1;
    if (value < 2048) return 3 + 8 + 2;
    if (value < 4096) return 4 + 8 + 3;
    return 4 + 8 + 4;
}

unsigned lengthCodeBits(std::size_t length) {
    if (length == 3) return 1;
    if (length == 4) return 2;
    if (length <= 6) return 3 + 1;
    if (length <= 10) return 4 + 2;
    if (length <= 26) return 5 + 4;
    return 5 + 8;
}

unsigned generalMatchBits(std::size_t length, std::size_t distance) {
    return kGeneralMatchPrefixBits + distanceCodeBits(distance) + lengthCodeBits(length);
}

unsigned twoByteMatchBits(std::size_t distance) {
    return distance <= kNearTwoByteFarthest ? kNearTwoByteBits : kFarTwoByteBits;
}

// Control words and bytes, placed as the decoder expects them.
class StreamWriter {
  public:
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
        word_ |= std::uint32_t(value & 1) << (31 - bitsUsed_);
        ++bitsUsed_;
    }

    void bits(std::uint32_t value, unsigned count) {
        while (count > 0) {
            --count;
            bit((value >> count) & 1);
        }
    }

    void byte(std::uint32_t value) { out_.push_back(std::uint8_t(value)); }

    std::vector<std::uint8_t> finish() {
        // End code: 01 1, byte 255, bits 111 (v = 2303).
        bits(0x3, 3);
        byte(0xFF);
        bits(0x7, 3);
        storeWord();
        return std::move(out_);
    }

  private:
    void storeWord() {
        out_[wordAt_] = std::uint8_t(word_);
        out_[wordAt_ + 1] = std::uint8_t(word_ >> 8);
        out_[wordAt_ + 2] = std::uint8_t(word_ >> 16);
        out_[wordAt_ + 3] = std::uint8_t(word_ >> 24);
    }

    std::vector<std::uint8_t> out_;
    std::size_t wordAt_ = 0;
    std::uint32_t word_ = 0;
    unsigned bitsUsed_ = 0;
    bool haveWord_ = false;
};

void writeGeneralMatch(StreamWriter& w, std::size_t length, std::size_t distance) {
    w.bits(0x0, 2);
    std::uint32_t value = std::uint32_t(distance - 1);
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
        w.byte((value - 4096) >> 4);
        w.bits(value & 15, 4);
    }

    std::uint32_t n = std::uint32_t(length);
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

void writeTwoByteMatch(StreamWriter& w, std::size_t distance) {
    w.bits(0x1, 2);
    if (distance <= kNearTwoByteFarthest) {
        w.bit(0);
        w.byte(std::uint32_t(distance - 1));
    } else {
        std::uint32_t value = std::uint32_t(distance - 1) - 256;
        w.bit(1);
        w.byte(value >> 3);
        w.bits(value & 7, 3);
    }
}

struct Match {
    std::uint32_t length;
    std::uint32_t distance;
};

// Hash chains over 3-byte prefixes for general matches, and the last
// position of every 2-byte value for the nearest two-byte match.
class MatchFinder {
  public:
    MatchFinder(const std::uint8_t* data, std::size_t size, unsigned maxChainSteps)
        : data_(data), size_(size), maxChainSteps_(maxChainSteps), head3_(kHashSize, kNone), prev_(size, kNone),
          head2_(1u << 16, kNone) {}

    // Makes every position before pos findable.
    void insertUpTo(std::size_t pos) {
        for (; inserted_ < pos; ++inserted_) {
            std::size_t i = inserted_;
            if (i + 2 < size_) {
                std::uint32_t h = hash3(i);
                prev_[i] = head3_[h];
                head3_[h] = std::int32_t(i);
            }
            if (i + 1 < size_) head2_[pair(i)] = std::int32_t(i);
        }
    }

    // General matches at pos (all earlier positions inserted), nearest
    // first, each longer than the one before. Returns how many.
    std::size_t findMatches(std::size_t pos, Match* matches) const {
        if (pos + kShortestGeneralMatch > size_) return 0;
        std::size_t limit = std::min(kLongestMatch, size_ - pos);
        std::size_t count = 0;
        std::size_t best = kShortestGeneralMatch - 1;
        std::int32_t candidate = head3_[hash3(pos)];
        for (unsigned steps = 0; candidate != kNone && steps < maxChainSteps_; ++steps) {
            std::size_t distance = pos - std::size_t(candidate);
            if (distance > kWindowSize) break;
            const std::uint8_t* a = data_ + pos;
            const std::uint8_t* b = data_ + candidate;
            if (b[best] == a[best]) {
                std::size_t length = commonLength(a, b, limit);
                if (length > best) {
                    best = length;
                    matches[count++] = Match{std::uint32_t(length), std::uint32_t(distance)};
                    if (length == limit) break;
                }
            }
            candidate = prev_[std::size_t(candidate)];
        }
        return count;
    }

    // Distance of the nearest two-byte match at pos, or 0 when there is
    // none within reach.
    std::size_t twoByteDistance(std::size_t pos) const {
        if (pos + kTwoByteMatchLength > size_) return 0;
        std::int32_t last = head2_[pair(pos)];
        if (last == kNone) return 0;
        std::size_t distance = pos - std::size_t(last);
        return distance <= kTwoByteMatchFarthest ? distance : 0;
    }

  private:
    static constexpr std::int32_t kNone = -1;
    static constexpr unsigned kHashBits = 16;
    static constexpr std::size_t kHashSize = std::size_t(1) << kHashBits;

    std::uint32_t hash3(std::size_t i) const {
        std::uint32_t v =
            std::uint32_t(data_[i]) | (std::uint32_t(data_[i + 1]) << 8) | (std::uint32_t(data_[i + 2]) << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    std::uint32_t pair(std::size_t i) const { return std::uint32_t(data_[i]) | (std::uint32_t(data_[i + 1]) << 8); }

    static std::size_t commonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
        std::size_t n = 0;
        while (n + 8 <= limit) {
            std::uint64_t x, y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            if (x != y) return n + std::size_t(__builtin_ctzll(x ^ y) >> 3);
            n += 8;
        }
        while (n < limit && a[n] == b[n]) ++n;
        return n;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    unsigned maxChainSteps_;
    std::size_t inserted_ = 0;
    std::vector<std::int32_t> head3_;
    std::vector<std::int32_t> prev_;
    std::vector<std::int32_t> head2_;
};

std::vector<StreamToken> parseGreedy(const std::uint8_t* data, std::size_t size, const EncoderOptions& options) {
    std::vector<StreamToken> tokens;
    MatchFinder finder(data, size, options.maxChainSteps);
    Match matches[kLongestMatch];
    std::size_t pos = 0;
    while (pos < size) {
        finder.insertUpTo(pos);
        std::size_t found = finder.findMatches(pos, matches);
        StreamToken token{1, 0};
        if (found > 0) {
            token = StreamToken{std::uint16_t(matches[found - 1].length), std::uint16_t(matches[found - 1].distance)};
        } else if (std::size_t distance = finder.twoByteDistance(pos)) {
            token = StreamToken{std::uint16_t(kTwoByteMatchLength), std::uint16_t(distance)};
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
std::vector<StreamToken> parseOptimal(const std::uint8_t* data, std::size_t size, const EncoderOptions& options) {
    constexpr std::uint64_t kUnreached = std::numeric_limits<std::uint64_t>::max();
    std::vector<std::uint64_t> price(size + 1, kUnreached);
    std::vector<StreamToken> arrival(size + 1, StreamToken{0, 0});
    price[0] = 0;

    auto relax = [&](std::size_t to, std::uint64_t cost, StreamToken token) {
        if (cost < price[to]) {
            price[to] = cost;
            arrival[to] = token;
        }
    };

    MatchFinder finder(data, size, options.maxChainSteps);
    Match matches[kLongestMatch];
    std::size_t skipUntil = 0;
    for (std::size_t pos = 0; pos < size; ++pos) {
        if (pos < skipUntil) continue;
        finder.insertUpTo(pos);
        std::uint64_t here = price[pos];

        relax(pos + 1, here + kLiteralBits, StreamToken{1, 0});
        if (std::size_t distance = finder.twoByteDistance(pos))
            relax(pos + kTwoByteMatchLength, here + twoByteMatchBits(distance),
                  StreamToken{std::uint16_t(kTwoByteMatchLength), std::uint16_t(distance)});

        std::size_t found = finder.findMatches(pos, matches);
        std::size_t length = kShortestGeneralMatch;
        for (std::size_t m = 0; m < found; ++m) {
            std::size_t distance = matches[m].distance;
            for (; length <= matches[m].length; ++length)
                relax(pos + length, here + generalMatchBits(length, distance),
                      StreamToken{std::uint16_t(length), std::uint16_t(distance)});
        }
        if (found > 0 && matches[found - 1].length == kLongestMatch) skipUntil = pos + kLongestMatch;
    }

    std::vector<StreamToken> tokens;
    for (std::size_t pos = size; pos > 0; pos -= arrival[pos].length) tokens.push_back(arrival[pos]);
    std::reverse(tokens.begin(), tokens.end());
    return tokens;
}

// Whether a token at pos stays inside data and keeps the format's ranges.
bool tokenFits(const StreamToken& token, std::size_t pos, std::size_t size) {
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

std::vector<StreamToken> parseStream(const std::uint8_t* data, std::size_t size, const EncoderOptions& options) {
    if (options.strategy == ParseStrategy::greedy) return parseGreedy(data, size, options);
    return parseOptimal(data, size, options);
}

std::vector<std::uint8_t> writeStream(const std::uint8_t* data, std::size_t size,
                                      const std::vector<StreamToken>& tokens) {
    StreamWriter w;
    std::size_t pos = 0;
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
    if (pos != size) return {};
    return w.finish();
}

std::vector<std::uint8_t> compressStream(const std::uint8_t* data, std::size_t size, const EncoderOptions& options) {
    return writeStream(data, size, parseStream(data, size, options));
}
