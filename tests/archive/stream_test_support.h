// Helpers for the stream tests: a hand stream builder that places control
// words by the format's rule, the byte-by-byte expansion of a token list,
// and a seed source for randomized cases.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "archive/stream_decoder.h"
#include "archive_writer/stream_encoder.h"

// Builds streams piece by piece, for cases written down from the token
// table. pieces() takes a compact text: runs of 0 and 1 are control bits,
// "#HH" is a whole byte in hexadecimal, blanks separate nothing.
class StreamBuilder {
  public:
    StreamBuilder& bit(unsigned value) {
        if (!haveWord_ || bitsUsed_ == 32) {
            storeWord();
            wordAt_ = bytes_.size();
            bytes_.resize(bytes_.size() + 4, 0);
            word_ = 0;
            bitsUsed_ = 0;
            haveWord_ = true;
        }
        word_ |= std::uint32_t(value & 1) << (31 - bitsUsed_);
        ++bitsUsed_;
        return *this;
    }

    StreamBuilder& byte(std::uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }

    StreamBuilder& pieces(const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '0' || c == '1') {
                bit(unsigned(c - '0'));
            } else if (c == '#') {
                byte(std::uint8_t(std::strtoul(text.substr(i + 1, 2).c_str(), NULL, 16)));
                i += 2;
            }
        }
        return *this;
    }

    StreamBuilder& literal(std::uint8_t value) {
        bit(1);
        return byte(value);
    }

    StreamBuilder& endCode() { return pieces("011 #FF 111"); }

    std::vector<std::uint8_t> bytes() {
        storeWord();
        return bytes_;
    }

  private:
    void storeWord() {
        if (!haveWord_) return;
        for (int i = 0; i < 4; ++i) bytes_[wordAt_ + i] = std::uint8_t(word_ >> (8 * i));
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t wordAt_ = 0;
    std::uint32_t word_ = 0;
    unsigned bitsUsed_ = 0;
    bool haveWord_ = false;
};

// What a token list means, by the copy rule taken literally: one byte at a
// time from distance bytes back. Literals come from literals in order.
inline std::vector<std::uint8_t> expandTokens(const std::vector<StreamToken>& tokens,
                                              const std::vector<std::uint8_t>& literals) {
    std::vector<std::uint8_t> out;
    std::size_t next = 0;
    for (const StreamToken& t : tokens) {
        if (t.length == 1) {
            out.push_back(literals[next++]);
            continue;
        }
        for (unsigned i = 0; i < t.length; ++i) out.push_back(out[out.size() - t.distance]);
    }
    return out;
}

struct Decoded {
    bool ok;
    DecodeResult result;
    std::vector<std::uint8_t> output; // the first result.produced bytes
};

// Decodes from an input copied into a block of exactly its size (so a
// sanitized build sees any read past it) into a block of exactly
// capacity bytes.
inline Decoded decodeExact(const std::vector<std::uint8_t>& stream, std::size_t capacity) {
    std::vector<std::uint8_t> input(stream);
    std::vector<std::uint8_t> output(capacity);
    Decoded d;
    d.ok = decompressBlock(output.data(), output.size(), input.data(), input.size(), &d.result);
    output.resize(d.result.produced);
    d.output = output;
    return d;
}

// Seed of a randomized test: ARCHIVE_TEST_SEED when set, else fresh; always
// printed so that a failure can be replayed.
inline std::uint64_t testSeed(const char* test) {
    std::uint64_t seed;
    if (const char* fixed = std::getenv("ARCHIVE_TEST_SEED"))
        seed = std::strtoull(fixed, NULL, 0);
    else
        seed = (std::uint64_t(std::random_device()()) << 32) | std::random_device()();
    std::printf("[ seed     ] %s: ARCHIVE_TEST_SEED=%llu\n", test, (unsigned long long)seed);
    return seed;
}

// Control bits of a token: its stream cost less its whole bytes (one, and
// a second for the length byte of a match of 27 or more).
inline unsigned tokenControlBits(const StreamToken& t) {
    const unsigned bytes = t.length >= kLongestMatch - 255 ? 2 : 1;
    return tokenCostBits(t) - 8 * bytes;
}

// The tokens again, with literals put in front of every match so that the
// match starts with split(match) of its control bits left in the current
// word, 1 to its bits less one: every match then runs into the next word,
// at the point split chooses. The literals' bytes come from filler(i) for
// the i-th inserted one; literalsOut receives all literal bytes in order,
// the given ones and the inserted ones.
template <class Split, class Filler>
std::vector<StreamToken> layMatchesAcrossWords(const std::vector<StreamToken>& tokens,
                                               const std::vector<std::uint8_t>& literals,
                                               std::vector<std::uint8_t>& literalsOut, Split split, Filler filler) {
    constexpr unsigned kWordBits = 32;
    std::vector<StreamToken> out;
    std::size_t bit = 0; // control bits written so far
    std::size_t nextLiteral = 0;
    std::size_t inserted = 0;
    for (const StreamToken& t : tokens) {
        const unsigned bits = tokenControlBits(t);
        if (t.length > 1) {
            const unsigned left = 1 + split(t) % (bits - 1); // bits of the match in this word
            const std::size_t fill = (2 * kWordBits - left - bit % kWordBits) % kWordBits;
            for (std::size_t i = 0; i < fill; ++i) {
                out.push_back(StreamToken{1, 0});
                literalsOut.push_back(filler(inserted++));
            }
            bit += fill;
        } else {
            literalsOut.push_back(literals[nextLiteral++]);
        }
        out.push_back(t);
        bit += bits;
    }
    return out;
}
