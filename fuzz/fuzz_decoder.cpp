// Arbitrary bytes and output capacities into the decoder, held to the
// literal reference decoder: same success, same bytes, same input
// consumed. The input and output blocks are exactly as large as stated,
// so AddressSanitizer sees any access outside them.
//
// The same bytes are also read as a list of tokens, written as a valid
// stream and decoded with the output exactly as large as the tokens make
// it and with room and bytes to spare, so that long valid streams with
// every kind of token reach the decoder's fast path. The same tokens are
// decoded once more with literals put in front of every match so that
// each match runs into the next control word, at a point the input picks.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

#include "reference_decoder.h"
#include "archive/stream_decoder.h"
#include "archive_writer/stream_encoder.h"
#include "tests/archive/stream_test_support.h"

namespace {

void checkArbitraryBytes(const uint8_t* data, size_t size) {
    // The first two bytes choose the output capacity.
    const size_t capacity = size_t(data[0]) | (size_t(data[1]) << 8);
    std::vector<uint8_t> input(data + 2, data + size);
    uint8_t* output = new uint8_t[capacity ? capacity : 1];

    DecodeResult result;
    const bool ok = decompressBlock(output, capacity, input.data(), input.size(), &result);
    const ReferenceDecode expected = ReferenceDecoder(input.data(), input.size(), capacity).run();

    if (ok != expected.ok || result.produced > capacity || result.consumed > input.size()) abort();
    if (ok) {
        if (result.produced != expected.output.size() || result.consumed != expected.consumed ||
            (result.produced > 0 && memcmp(output, expected.output.data(), result.produced) != 0))
            abort();
    }
    delete[] output;
}

// The copy rule, byte by byte. Left out of the coverage feedback: its loop
// says nothing about the decoder and would slow every run.
__attribute__((no_sanitize("coverage"))) void appendMatch(std::vector<uint8_t>& out, size_t distance, size_t length) {
    const size_t start = out.size();
    out.resize(start + length);
    for (size_t i = start; i < start + length; ++i) out[i] = out[i - distance];
}

// Output of the token lists, at most: enough for many control words and
// every window distance, small enough to keep each run quick.
constexpr size_t kMostTokenOutput = 16 * 1024;

// A byte below 0x80 is a literal of that value. Any other byte is a match:
// bit 6 set, a length of 27 plus the next byte; clear, 2 plus its low six
// bits. The next two bytes pick the distance within the reach of the match
// kind and the output so far.
std::vector<StreamToken> readTokens(const uint8_t* data, size_t size, std::vector<uint8_t>& expected) {
    std::vector<StreamToken> tokens;
    size_t at = 0;
    while (at < size && expected.size() < kMostTokenOutput) {
        const uint8_t kind = data[at++];
        if (kind < 0x80 || expected.empty() || size - at < 3) {
            tokens.push_back(StreamToken{1, 0});
            expected.push_back(kind);
            continue;
        }
        const size_t length = kind & 0x40 ? (kLongestMatch - 0xFF) + data[at++] : 2 + (kind & 0x3F);
        const size_t reach = length == kTwoByteMatchLength ? kTwoByteMatchFarthest : kWindowSize;
        const size_t limit = expected.size() < reach ? expected.size() : reach;
        const size_t distance = 1 + (size_t(data[at]) | (size_t(data[at + 1]) << 8)) % limit;
        at += 2;
        tokens.push_back(StreamToken{uint16_t(length), uint16_t(distance)});
        appendMatch(expected, distance, length);
    }
    return tokens;
}

void expectDecodes(const std::vector<uint8_t>& input, size_t streamSize, const std::vector<uint8_t>& expected,
                   size_t capacity) {
    uint8_t* output = new uint8_t[capacity ? capacity : 1];
    DecodeResult result;
    if (!decompressBlock(output, capacity, input.data(), input.size(), &result) || result.produced != expected.size() ||
        result.consumed != streamSize || (result.produced > 0 && memcmp(output, expected.data(), result.produced) != 0))
        abort();
    delete[] output;
}

// The output of tokens, by the copy rule; literals in order.
std::vector<uint8_t> replay(const std::vector<StreamToken>& tokens, const std::vector<uint8_t>& literals) {
    std::vector<uint8_t> out;
    size_t next = 0;
    for (const StreamToken& t : tokens) {
        if (t.length == 1)
            out.push_back(literals[next++]);
        else
            appendMatch(out, t.distance, t.length);
    }
    return out;
}

void checkTokens(const uint8_t* data, size_t size, const std::vector<StreamToken>& tokens,
                 const std::vector<uint8_t>& expected) {
    std::vector<uint8_t> stream = writeStream(expected.data(), expected.size(), tokens);
    if (stream.empty()) abort();
    const size_t streamSize = stream.size();
    expectDecodes(stream, streamSize, expected, expected.size());
    // Bytes after the end code, never read as the stream's.
    const size_t after = 256;
    stream.resize(streamSize + after, 0xFF);
    memcpy(stream.data() + streamSize, data, size < after ? size : after);
    expectDecodes(stream, streamSize, expected, expected.size() + 2 * kLongestMatch);
}

void checkTokenStream(const uint8_t* data, size_t size) {
    std::vector<uint8_t> expected;
    const std::vector<StreamToken> tokens = readTokens(data, size, expected);
    checkTokens(data, size, tokens, expected);

    std::vector<uint8_t> literals;
    for (size_t i = 0, at = 0; i < tokens.size(); at += tokens[i].length, ++i)
        if (tokens[i].length == 1) literals.push_back(expected[at]);
    std::vector<uint8_t> allLiterals;
    size_t matchIndex = 0;
    const std::vector<StreamToken> crossing = layMatchesAcrossWords(
        tokens, literals, allLiterals, [&](const StreamToken&) { return unsigned(data[matchIndex++ % size]); },
        [&](size_t i) { return data[(i * 7) % size]; });
    checkTokens(data, size, crossing, replay(crossing, allLiterals));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    checkArbitraryBytes(data, size);
    checkTokenStream(data, size);
    return 0;
}
