// Decoder: the format's worked examples, every token and band at its edges,
// control word placement, and the bounds of output, input and window.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/sample_data.h"
#include "archive/stream_decoder.h"
#include "archive_writer/stream_encoder.h"
#include "stream_test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ascii(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct WorkedExample {
    const char* name;
    Bytes stream;
    Bytes output;
};

std::vector<WorkedExample> workedExamples() {
    return {
        {"ABCABCABCABCD", {0x00, 0xF0, 0x35, 0xE4, 0x41, 0x42, 0x43, 0x01, 0x44, 0xFF}, ascii("ABCABCABCABCD")},
        {"ten_A", {0x00, 0x80, 0xCF, 0x90, 0x41, 0x00, 0xFF}, ascii("AAAAAAAAAA")},
        {"ABAB", {0x00, 0x00, 0xE0, 0xD3, 0x41, 0x42, 0x01, 0xFF}, ascii("ABAB")},
        {"32_literals",
         concat(concat(Bytes{0xFF, 0xFF, 0xFF, 0xFF}, ascii("0123456789ABCDEFGHIJKLMNOPQRSTUV")),
                Bytes{0x00, 0x00, 0x00, 0x7C, 0xFF}),
         ascii("0123456789ABCDEFGHIJKLMNOPQRSTUV")},
        {"empty", {0x00, 0x00, 0x00, 0x7C, 0xFF}, {}},
    };
}

// Bytes after the stream and spare output that let the decoder's wide
// steps, which need room beyond what a token itself reads and writes, run
// up to the end code.
constexpr std::size_t kRoomAfterStream = 256;
constexpr std::size_t kSpareOutput = 2 * kLongestMatch;

// Decodes twice: with the output exactly as large as expected and nothing
// after the stream (the checked path near the ends), and with room to
// spare and bytes after the stream (the unchecked path). Both must agree
// and stop at the end code.
void expectDecodesTo(const Bytes& stream, const Bytes& expected) {
    Decoded tight = decodeExact(stream, expected.size());
    ASSERT_TRUE(tight.ok) << "status " << int(tight.result.status);
    EXPECT_EQ(tight.output, expected);
    EXPECT_EQ(tight.result.consumed, stream.size());

    Bytes padded = concat(stream, Bytes(kRoomAfterStream, 0x00));
    Decoded roomy = decodeExact(padded, expected.size() + kSpareOutput);
    ASSERT_TRUE(roomy.ok) << "status " << int(roomy.result.status);
    EXPECT_EQ(roomy.output, expected);
    EXPECT_EQ(roomy.result.consumed, stream.size());
}

TEST(StreamDecoder, WorkedExamplesDecodeByteForByte) {
    for (const WorkedExample& example : workedExamples()) {
        SCOPED_TRACE(example.name);
        expectDecodesTo(example.stream, example.output);
    }
}

// Output bytes that differ at every distance the window allows, so a wrong
// distance shows in the result.
Bytes history(std::size_t size) {
    std::mt19937 generator(12345);
    Bytes bytes(size);
    for (auto& b : bytes) b = std::uint8_t(generator());
    return bytes;
}

Bytes copyByteByByte(Bytes out, std::size_t distance, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    return out;
}

// A stream of literals for prefix, then the pieces of one token, then the
// end code.
Bytes streamWithToken(const Bytes& prefix, const std::string& token) {
    StreamBuilder builder;
    for (std::uint8_t b : prefix) builder.literal(b);
    return builder.pieces(token).endCode().bytes();
}

struct MatchCase {
    const char* name;
    const char* pieces;
    std::size_t distance;
    std::size_t length;
};

// Written down from the token table, band by band.
const MatchCase kMatchCases[] = {
    // Two-byte matches.
    {"near_distance_1", "01 0 #00", 1, 2},
    {"near_distance_256", "01 0 #FF", 256, 2},
    {"far_distance_257", "01 1 #00 000", 257, 2},
    {"far_distance_1286", "01 1 #80 101", 1286, 2},
    {"far_distance_2303", "01 1 #FF 110", 2303, 2},
    // General match distance bands, length 3.
    {"distance_1", "00 1 #00 0 1", 1, 3},
    {"distance_2", "00 1 #00 1 1", 2, 3},
    {"distance_182", "00 1 #5A 1 1", 182, 3},
    {"distance_512", "00 1 #FF 1 1", 512, 3},
    {"distance_513", "00 01 #00 0 1", 513, 3},
    {"distance_1024", "00 01 #FF 1 1", 1024, 3},
    {"distance_1025", "00 001 #00 00 1", 1025, 3},
    {"distance_1807", "00 001 #BE 10 1", 1024 + 4 * 0xBE + 2 + 1, 3},
    {"distance_2048", "00 001 #FF 11 1", 2048, 3},
    {"distance_2049", "00 0001 #00 000 1", 2049, 3},
    {"distance_3092", "00 0001 #82 011 1", 2048 + 8 * 0x82 + 3 + 1, 3},
    {"distance_4096", "00 0001 #FF 111 1", 4096, 3},
    {"distance_4097", "00 0000 #00 0000 1", 4097, 3},
    {"distance_4395", "00 0000 #12 1010 1", 4096 + 16 * 0x12 + 10 + 1, 3},
    {"distance_8192_farthest", "00 0000 #FF 1111 1", 8192, 3},
    // Length bands, distance 9 (v = 8).
    {"length_3", "00 1 #04 0 1", 9, 3},
    {"length_4", "00 1 #04 0 01", 9, 4},
    {"length_5", "00 1 #04 0 001 0", 9, 5},
    {"length_6", "00 1 #04 0 001 1", 9, 6},
    {"length_7", "00 1 #04 0 0001 00", 9, 7},
    {"length_10", "00 1 #04 0 0001 11", 9, 10},
    {"length_11", "00 1 #04 0 00001 0000", 9, 11},
    {"length_19", "00 1 #04 0 00001 1000", 9, 19},
    {"length_26", "00 1 #04 0 00001 1111", 9, 26},
    {"length_27", "00 1 #04 0 00000 #00", 9, 27},
    {"length_100", "00 1 #04 0 00000 #49", 9, 100},
    {"length_282_longest", "00 1 #04 0 00000 #FF", 9, 282},
    // Longest and farthest at once.
    {"length_282_distance_8192", "00 0000 #FF 1111 00000 #FF", 8192, 282},
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.pieces;
}

class MatchToken : public ::testing::TestWithParam<MatchCase> {};

// The output before the match is exactly the match distance long, so the
// match copies from the first output byte; one byte less and it would
// reach before the output.
TEST_P(MatchToken, CopiesFromItsDistanceAndRefusesToReachBeforeTheOutput) {
    const MatchCase& c = GetParam();
    Bytes prefix = history(c.distance);
    expectDecodesTo(streamWithToken(prefix, c.pieces), copyByteByByte(prefix, c.distance, c.length));

    prefix.pop_back();
    const Bytes stream = streamWithToken(prefix, c.pieces);
    Decoded early = decodeExact(stream, prefix.size() + c.length);
    EXPECT_FALSE(early.ok);
    EXPECT_EQ(early.result.status, DecodeStatus::distanceTooFar);
    Decoded earlyRoomy =
        decodeExact(concat(stream, Bytes(kRoomAfterStream, 0x00)), prefix.size() + c.length + kSpareOutput);
    EXPECT_EQ(earlyRoomy.result.status, DecodeStatus::distanceTooFar);
}

// The same token after 0 to 31 more literals of one bit each, so that it
// starts at every bit of a control word and runs into the next word at
// every point of its bits and between its bytes.
TEST_P(MatchToken, DecodesAtEveryBitOfTheControlWord) {
    const MatchCase& c = GetParam();
    for (std::size_t more = 0; more < 32; ++more) {
        SCOPED_TRACE(std::to_string(more) + " more literals");
        const Bytes prefix = history(c.distance + more);
        expectDecodesTo(streamWithToken(prefix, c.pieces), copyByteByByte(prefix, c.distance, c.length));
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(TokenTable, MatchToken, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamDecoder, FarTwoByteCodeWithByte255IsAMatchUnlessItsBitsAre111) {
    const Bytes prefix = history(2303);
    const char* extraBits[] = {"000", "001", "010", "011", "100", "101", "110"};
    for (std::size_t x = 0; x < 7; ++x) {
        SCOPED_TRACE(extraBits[x]);
        expectDecodesTo(streamWithToken(prefix, std::string("01 1 #FF ") + extraBits[x]),
                        copyByteByByte(prefix, 2297 + x, 2));
    }

    // 111 ends the stream: the literal behind it is never decoded and its
    // bytes are not consumed.
    StreamBuilder builder;
    builder.literal('a').pieces("011 #FF 111");
    const std::size_t endsAt = builder.bytes().size();
    Bytes stream = builder.literal('b').bytes();
    Decoded d = decodeExact(stream, 16);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.output, ascii("a"));
    EXPECT_EQ(d.result.consumed, endsAt);
}

Bytes literalsAbc(std::size_t count) {
    Bytes bytes;
    for (std::size_t i = 0; i < count; ++i) bytes.push_back(std::uint8_t('a' + i % 26));
    return bytes;
}

// Hand-placed control words, checked against the rule: a word lies where
// the decoder stands when it needs the word's first bit.
TEST(StreamDecoder, ControlWordsLieWhereTheirFirstBitIsNeeded) {
    struct Case {
        const char* name;
        Bytes stream;
        Bytes output;
    };
    const Bytes lits26 = literalsAbc(26);
    const Bytes lits29 = literalsAbc(29);
    const Case cases[] = {
        // 29 literals and 00 1 fill the first word; the distance byte
        // follows the literals, and the word holding the distance bit
        // follows that byte. The end byte follows the second word.
        {"word_after_distance_byte",
         concat(concat(Bytes{0xF9, 0xFF, 0xFF, 0xFF}, lits29), Bytes{0x00, 0x00, 0x00, 0x00, 0x5F, 0xFF}),
         copyByteByByte(lits29, 1, 3)},
        // 26 literals and the end code use exactly 32 bits: nothing is read
        // after the end byte.
        {"end_code_ends_the_word", concat(concat(Bytes{0xDF, 0xFF, 0xFF, 0xFF}, lits26), Bytes{0xFF}), lits26},
        // 29 literals and 011 fill the first word; the end byte, then the
        // word whose first three bits finish the end code.
        {"end_code_across_words",
         concat(concat(Bytes{0xFB, 0xFF, 0xFF, 0xFF}, lits29), Bytes{0xFF, 0x00, 0x00, 0x00, 0xE0}), lits29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectDecodesTo(c.stream, c.output);
    }
}

// Every period shorter than the decoder's 16-byte pieces, and the first
// that is not, at every length.
TEST(StreamDecoder, ShortPeriodMatchesRepeatTheirPatternAtEveryLength) {
    const Bytes seedBytes = ascii("XYZABCDEFGHIJKLMN");
    for (std::uint16_t distance = 1; distance <= seedBytes.size(); ++distance) {
        for (std::uint16_t length = 2; length <= kLongestMatch; ++length) {
            SCOPED_TRACE("distance " + std::to_string(distance) + " length " + std::to_string(length));
            std::vector<StreamToken> tokens(distance, StreamToken{1, 0});
            tokens.push_back(StreamToken{length, distance});
            Bytes expected = copyByteByByte(Bytes(seedBytes.begin(), seedBytes.begin() + distance), distance, length);
            Bytes stream = writeStream(expected.data(), expected.size(), tokens);
            ASSERT_FALSE(stream.empty());
            expectDecodesTo(stream, expected);
        }
    }
}

// Random token lists, weighted to short distances and to lengths around
// the four-byte pieces of the copy, against the copy rule taken literally.
TEST(StreamDecoder, RandomTokenListsMatchTheByteByByteCopy) {
    std::mt19937_64 random(testSeed("RandomTokenListsMatchTheByteByByteCopy"));
    for (int round = 0; round < 300; ++round) {
        std::vector<StreamToken> tokens;
        Bytes literals;
        std::size_t produced = 0;
        std::size_t count = 1 + random() % 400;
        for (std::size_t i = 0; i < count; ++i) {
            if (produced == 0 || random() % 4 == 0) {
                tokens.push_back(StreamToken{1, 0});
                literals.push_back(std::uint8_t(random()));
                ++produced;
                continue;
            }
            std::size_t reach = std::min(produced, kWindowSize);
            std::size_t distance = random() % 2 ? 1 + random() % std::min<std::size_t>(reach, 9) : 1 + random() % reach;
            std::size_t length = random() % 3 ? 2 + random() % 12 : 2 + random() % (kLongestMatch - 1);
            if (length == 2 && distance > kTwoByteMatchFarthest) length = 3;
            tokens.push_back(StreamToken{std::uint16_t(length), std::uint16_t(distance)});
            produced += length;
        }
        Bytes expected = expandTokens(tokens, literals);
        Bytes stream = writeStream(expected.data(), expected.size(), tokens);
        ASSERT_FALSE(stream.empty());
        expectDecodesTo(stream, expected);
        if (HasFatalFailure()) return;
    }
}

// A match token is decoded in two parts, its first bits and the rest of
// its length code, which split differently for every row of the distance
// code and every row of the length code; each pair, at every bit offset.
TEST(StreamDecoder, EveryDistanceRowWithEveryLengthRowAtEveryBitOffset) {
    std::vector<StreamToken> matches;
    for (std::uint16_t distance : {1, 2, 511, 512, 513, 1024, 1025, 2048, 2049, 4096, 4097, 8192})
        for (std::uint16_t length : {3, 4, 5, 6, 7, 10, 11, 26, 27, 282})
            matches.push_back(StreamToken{length, distance});
    for (std::uint16_t distance : {1, 256, 257, 2303}) matches.push_back(StreamToken{2, distance});
    const Bytes literals = history(kWindowSize + 32);
    for (const StreamToken& match : matches) {
        for (std::size_t more = 0; more < 32; ++more) {
            SCOPED_TRACE("length " + std::to_string(match.length) + " distance " + std::to_string(match.distance) +
                         " after " + std::to_string(more));
            std::vector<StreamToken> tokens(match.distance + more, StreamToken{1, 0});
            tokens.push_back(match);
            tokens.push_back(StreamToken{1, 0});
            const Bytes expected = expandTokens(tokens, literals);
            const Bytes stream = writeStream(expected.data(), expected.size(), tokens);
            ASSERT_FALSE(stream.empty());
            expectDecodesTo(stream, expected);
            if (HasFatalFailure()) return;
        }
    }
}

// Whether every match of tokens has its first control bit in one word and
// its last in the next.
bool everyMatchCrossesAWord(const std::vector<StreamToken>& tokens) {
    std::size_t first = 0;
    for (const StreamToken& t : tokens) {
        const std::size_t last = first + tokenControlBits(t) - 1;
        if (t.length > 1 && last / 32 != first / 32 + 1) return false;
        first = last + 1;
    }
    return true;
}

// Long streams in which every match runs into the next control word, each
// split at a chosen point of its control bits, with only the literals
// that place it between two matches: one stream per split point with
// every row of both codes and both two-byte kinds, and random token lists
// with random split points.
TEST(StreamDecoder, StreamsWhoseEveryMatchCrossesAWordBoundary) {
    std::vector<StreamToken> matches;
    for (std::uint16_t distance : {1, 2, 3, 17, 511, 512, 1024, 1025, 2048, 4095, 4097, 8192})
        for (std::uint16_t length : {3, 4, 5, 6, 7, 10, 11, 26, 27, 40, 282})
            matches.push_back(StreamToken{length, distance});
    for (std::uint16_t distance : {1, 256, 257, 2303}) matches.push_back(StreamToken{2, distance});
    const Bytes prefix = history(kWindowSize);
    const auto filler = [](std::size_t i) { return std::uint8_t(0x35 + 7 * i); };
    for (unsigned split = 0; split < 19; ++split) {
        SCOPED_TRACE("split " + std::to_string(split));
        std::vector<StreamToken> tokens(prefix.size(), StreamToken{1, 0});
        tokens.insert(tokens.end(), matches.begin(), matches.end());
        Bytes literals;
        tokens = layMatchesAcrossWords(
            tokens, prefix, literals, [&](const StreamToken&) { return split; }, filler);
        ASSERT_TRUE(everyMatchCrossesAWord(tokens));
        const Bytes expected = expandTokens(tokens, literals);
        const Bytes stream = writeStream(expected.data(), expected.size(), tokens);
        ASSERT_FALSE(stream.empty());
        expectDecodesTo(stream, expected);
        if (HasFatalFailure()) return;
    }

    std::mt19937_64 random(testSeed("StreamsWhoseEveryMatchCrossesAWordBoundary"));
    for (int round = 0; round < 100; ++round) {
        std::vector<StreamToken> tokens(1, StreamToken{1, 0});
        Bytes literals(1, std::uint8_t(random()));
        std::size_t produced = 1;
        for (std::size_t i = 0, count = 1 + random() % 600; i < count; ++i) {
            const std::size_t reach = std::min(produced, kWindowSize);
            const std::size_t distance =
                random() % 2 ? 1 + random() % std::min<std::size_t>(reach, 20) : 1 + random() % reach;
            std::size_t length = random() % 4 ? 2 + random() % 12 : 2 + random() % (kLongestMatch - 1);
            if (length == 2 && distance > kTwoByteMatchFarthest) length = 3;
            tokens.push_back(StreamToken{std::uint16_t(length), std::uint16_t(distance)});
            produced += length;
        }
        Bytes allLiterals;
        tokens = layMatchesAcrossWords(
            tokens, literals, allLiterals, [&](const StreamToken&) { return unsigned(random()); },
            [&](std::size_t) { return std::uint8_t(random()); });
        ASSERT_TRUE(everyMatchCrossesAWord(tokens));
        const Bytes expected = expandTokens(tokens, allLiterals);
        const Bytes stream = writeStream(expected.data(), expected.size(), tokens);
        ASSERT_FALSE(stream.empty());
        expectDecodesTo(stream, expected);
        if (HasFatalFailure()) return;
    }
}

// Runs of literals that end anywhere around the ends of control words: in
// one word, exactly at its end, in the next one or several words on. The
// two-byte matches in front move the run's first bit through the word.
TEST(StreamDecoder, LiteralRunsAroundTheEndsOfControlWords) {
    const Bytes literals = history(200);
    for (std::size_t shift = 0; shift <= 10; ++shift) {
        for (std::size_t run = 1; run <= 70; ++run) {
            SCOPED_TRACE("run " + std::to_string(run) + " after " + std::to_string(shift) + " matches");
            std::vector<StreamToken> tokens(1, StreamToken{1, 0});
            tokens.insert(tokens.end(), shift, StreamToken{2, 1});
            tokens.insert(tokens.end(), run, StreamToken{1, 0});
            tokens.push_back(StreamToken{5, 2});
            tokens.insert(tokens.end(), 3, StreamToken{1, 0});
            const Bytes expected = expandTokens(tokens, literals);
            const Bytes stream = writeStream(expected.data(), expected.size(), tokens);
            ASSERT_FALSE(stream.empty());
            expectDecodesTo(stream, expected);
            if (HasFatalFailure()) return;
        }
    }
}

// A match that ends in the last bytes of an output of exactly its size,
// with bytes after the stream, so that the decoder's widest copies run as
// close to the output's end as they may: nothing is written past it.
TEST(StreamDecoder, WideCopiesNearTheOutputEndStayInside) {
    const Bytes literals = history(400);
    const std::uint8_t sentinel = 0xA5;
    for (std::uint16_t distance : {1, 2, 3, 7, 8, 15, 16, 17, 100}) {
        for (std::uint16_t length : {2, 17, 33, 282}) {
            if (length == 2 && distance > 1) continue;
            for (std::size_t tail = 0; tail <= 40; ++tail) {
                SCOPED_TRACE("distance " + std::to_string(distance) + " length " + std::to_string(length) + " tail " +
                             std::to_string(tail));
                std::vector<StreamToken> tokens(std::size_t(distance) + 20, StreamToken{1, 0});
                tokens.push_back(StreamToken{length, distance});
                tokens.insert(tokens.end(), tail, StreamToken{1, 0});
                const Bytes expected = expandTokens(tokens, literals);
                const Bytes stream =
                    concat(writeStream(expected.data(), expected.size(), tokens), Bytes(kRoomAfterStream, 0x00));
                Bytes output(expected.size() + kLongestMatch, sentinel);
                DecodeResult result;
                ASSERT_TRUE(decompressBlock(output.data(), expected.size(), stream.data(), stream.size(), &result));
                EXPECT_EQ(result.produced, expected.size());
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.begin()));
                for (std::size_t i = expected.size(); i < output.size(); ++i)
                    ASSERT_EQ(output[i], sentinel) << "byte " << i << " written";
            }
        }
    }
}

std::vector<std::pair<Bytes, Bytes>> boundsSamples() {
    std::vector<std::pair<Bytes, Bytes>> samples;
    for (const WorkedExample& example : workedExamples()) samples.emplace_back(example.stream, example.output);
    // Longer outputs that end in a match, a literal and a short-period fill.
    for (const char* text : {"abcabcabcabcabcabcabcabcabcabcabcabc", "the cat sat on the mat; the cat!",
                             "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"}) {
        Bytes data = ascii(text);
        samples.emplace_back(compressStream(data.data(), data.size()), data);
    }
    // Long enough that the unchecked path runs and hands over near the ends.
    Bytes mixed = makeJapaneseText(1500, 7);
    const Bytes game = makeGameData(1500, 8);
    mixed.insert(mixed.end(), game.begin(), game.end());
    samples.emplace_back(compressStream(mixed.data(), mixed.size()), mixed);
    return samples;
}

// Capacity exact, one byte short and none: the decoder never writes at or
// after its capacity. Two sentinel values, so a write that happens to
// store the sentinel's value is still seen.
TEST(StreamDecoder, OutputBoundsAreExact) {
    for (const auto& [stream, expected] : boundsSamples()) {
        SCOPED_TRACE(std::string(expected.begin(), expected.begin() + std::min<std::size_t>(expected.size(), 40)));
        for (std::uint8_t sentinel : {std::uint8_t(0xA5), std::uint8_t(0x5A)}) {
            for (std::size_t shortBy = 0; shortBy <= std::min<std::size_t>(expected.size(), 2); ++shortBy) {
                const std::size_t capacity = expected.size() - shortBy;
                Bytes output(expected.size() + 8, sentinel);
                DecodeResult result;
                bool ok = decompressBlock(output.data(), capacity, stream.data(), stream.size(), &result);
                EXPECT_EQ(ok, shortBy == 0);
                EXPECT_EQ(result.status, shortBy == 0 ? DecodeStatus::ok : DecodeStatus::outputOverrun);
                EXPECT_LE(result.produced, capacity);
                EXPECT_TRUE(std::equal(output.begin(), output.begin() + result.produced, expected.begin()));
                for (std::size_t i = capacity; i < output.size(); ++i)
                    ASSERT_EQ(output[i], sentinel) << "byte " << i << " written, capacity " << capacity;
            }
        }
    }
}

TEST(StreamDecoder, EveryTruncatedStreamFails) {
    for (const auto& [stream, expected] : boundsSamples()) {
        SCOPED_TRACE(std::string(expected.begin(), expected.begin() + std::min<std::size_t>(expected.size(), 40)));
        for (std::size_t length = 0; length < stream.size(); ++length) {
            Decoded d = decodeExact(Bytes(stream.begin(), stream.begin() + length), expected.size() + kLongestMatch);
            EXPECT_FALSE(d.ok) << "prefix " << length;
            EXPECT_EQ(d.result.status, DecodeStatus::inputTruncated) << "prefix " << length;
            EXPECT_LE(d.result.consumed, length);
            EXPECT_TRUE(std::equal(d.output.begin(), d.output.end(), expected.begin()));
        }
    }
}

TEST(StreamDecoder, NullBuffersOfSizeZero) {
    DecodeResult result;
    EXPECT_FALSE(decompressBlock(nullptr, 0, nullptr, 0, &result));
    EXPECT_EQ(result.status, DecodeStatus::inputTruncated);

    const Bytes empty = {0x00, 0x00, 0x00, 0x7C, 0xFF};
    EXPECT_TRUE(decompressBlock(nullptr, 0, empty.data(), empty.size(), nullptr));

    const Bytes oneLiteral = StreamBuilder().literal('x').endCode().bytes();
    EXPECT_FALSE(decompressBlock(nullptr, 0, oneLiteral.data(), oneLiteral.size(), &result));
    EXPECT_EQ(result.status, DecodeStatus::outputOverrun);
}

} // namespace
