// Writer: the worked examples from tokens, the writing rules at the
// format's limits, and round trips through the decoder for both parsers.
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

constexpr StreamToken kLiteral{1, 0};

TEST(StreamWriter, WritesTheWorkedExamplesFromTheirTokens) {
    struct Case {
        const char* data;
        std::vector<StreamToken> tokens;
        Bytes stream;
    };
    const Case cases[] = {
        {"ABCABCABCABCD",
         {kLiteral, kLiteral, kLiteral, {9, 3}, kLiteral},
         {0x00, 0xF0, 0x35, 0xE4, 0x41, 0x42, 0x43, 0x01, 0x44, 0xFF}},
        {"AAAAAAAAAA", {kLiteral, {9, 1}}, {0x00, 0x80, 0xCF, 0x90, 0x41, 0x00, 0xFF}},
        {"ABAB", {kLiteral, kLiteral, {2, 2}}, {0x00, 0x00, 0xE0, 0xD3, 0x41, 0x42, 0x01, 0xFF}},
        {"", {}, {0x00, 0x00, 0x00, 0x7C, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Bytes data = ascii(c.data);
        EXPECT_EQ(writeStream(data.data(), data.size(), c.tokens), c.stream);
    }

    Bytes literals = ascii("0123456789ABCDEFGHIJKLMNOPQRSTUV");
    Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF};
    expected.insert(expected.end(), literals.begin(), literals.end());
    expected.insert(expected.end(), {0x00, 0x00, 0x00, 0x7C, 0xFF});
    EXPECT_EQ(writeStream(literals.data(), literals.size(), std::vector<StreamToken>(32, kLiteral)), expected);
}

TEST(StreamWriter, RefusesTokensOutsideTheFormatOrTheData) {
    const Bytes data(9000, 'q');
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<StreamToken> tokens;
    };
    const std::vector<StreamToken> run8192(8192, kLiteral);
    auto after = [](std::vector<StreamToken> prefix, StreamToken last) {
        prefix.push_back(last);
        return prefix;
    };
    const Case cases[] = {
        {"zero_length", 1, {{0, 0}}},
        {"short_of_the_data", 2, {kLiteral}},
        {"past_the_data", 2, {kLiteral, {2, 1}}},
        {"distance_0", 4, {kLiteral, {3, 0}}},
        {"before_the_start", 4, {kLiteral, {3, 2}}},
        {"two_byte_distance_2304", 8194 + 2, after(run8192, {2, 2304})},
        {"general_distance_8193", 8192 + 3, after(run8192, {3, 8193})},
        {"general_length_283", 8192 + 283, after(run8192, {283, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(writeStream(data.data(), c.size, c.tokens).empty());
    }
}

// The parser's costs must be what the writer spends: for runs of one kind
// of token, the stream's size in bits lies within the last word's padding
// of the summed costs (end code included), so a cost off by one bit in any
// band shows over a hundred tokens.
TEST(StreamWriter, TokenCostsAreTheBitsTheWriterSpends) {
    const std::uint16_t kTwoByteDistances[] = {1, 256, 257, 2303};
    const std::uint16_t kDistances[] = {1, 512, 513, 1024, 1025, 2048, 2049, 4096, 4097, 8192};
    const std::uint16_t kLengths[] = {3, 4, 5, 6, 7, 10, 11, 26, 27, 282};
    std::vector<StreamToken> kinds = {kLiteral};
    for (std::uint16_t d : kTwoByteDistances) kinds.push_back(StreamToken{2, d});
    for (std::uint16_t d : kDistances)
        for (std::uint16_t n : kLengths) kinds.push_back(StreamToken{n, d});

    std::mt19937 random(7);
    constexpr unsigned kEndCodeBits = 3 + 8 + 3;
    for (const StreamToken& kind : kinds) {
        SCOPED_TRACE("length " + std::to_string(kind.length) + " distance " + std::to_string(kind.distance));
        std::vector<StreamToken> tokens(std::max<std::size_t>(kind.distance, 1), kLiteral);
        tokens.insert(tokens.end(), 100, kind);
        Bytes literals(tokens.size());
        for (auto& b : literals) b = std::uint8_t(random());
        Bytes data = expandTokens(tokens, literals);

        std::uint64_t bits = kEndCodeBits;
        for (const StreamToken& t : tokens) bits += tokenCostBits(t);
        std::uint64_t streamBits = 8 * std::uint64_t(writeStream(data.data(), data.size(), tokens).size());
        EXPECT_GE(streamBits, bits);
        EXPECT_LT(streamBits, bits + 32);
    }
}

struct Strategy {
    const char* name;
    ParseStrategy strategy;
};

void PrintTo(const Strategy& s, std::ostream* os) {
    *os << s.name;
}
const Strategy kStrategies[] = {{"greedy", ParseStrategy::greedy}, {"optimal", ParseStrategy::optimal}};

EncoderOptions optionsFor(ParseStrategy strategy) {
    EncoderOptions options;
    options.strategy = strategy;
    return options;
}

// Decodes into a block of exactly the input's size; the decoder must reach
// the end code having consumed every byte the writer produced.
void expectRoundTrip(const Bytes& data, ParseStrategy strategy) {
    Bytes stream = compressStream(data.data(), data.size(), optionsFor(strategy));
    Decoded d = decodeExact(stream, data.size());
    ASSERT_TRUE(d.ok) << "status " << int(d.result.status) << " after " << d.result.produced;
    ASSERT_EQ(d.result.consumed, stream.size());
    ASSERT_EQ(d.result.produced, data.size());
    ASSERT_TRUE(d.output == data) << "decoded bytes differ";
}

struct Input {
    std::string name;
    Bytes data;
};

#ifdef ARCHIVE_TESTS_SANITIZED
constexpr std::size_t kLargeInput = 512 * 1024; // the sanitizers slow the parsers tenfold
#else
constexpr std::size_t kLargeInput = 3 * 1024 * 1024;
#endif

std::vector<Input> fixedInputs() {
    std::vector<Input> inputs = {
        {"empty", {}},
        {"one_byte", {0x42}},
        {"two_equal", {7, 7}},
        {"three_equal", {7, 7, 7}},
        {"ABAB", ascii("ABAB")},
        {"ABCABCABCABCD", ascii("ABCABCABCABCD")},
        {"all_byte_values", {}},
        {"zeros_64k", Bytes(65536, 0)},
        {"text_4k", makeJapaneseText(4096, 1)},
        {"game_data_64k", makeGameData(65536, 2)},
        {"repetitive_64k", makeRepetitiveData(65536, 3)},
        {"repetitive_large", makeRepetitiveData(kLargeInput, 4)},
        {"text_large", makeJapaneseText(kLargeInput, 5)},
        {"game_data_large", makeGameData(kLargeInput, 6)},
    };
    for (int i = 0; i < 512; ++i) inputs[6].data.push_back(std::uint8_t(i));
    return inputs;
}

class RoundTrip : public ::testing::TestWithParam<Strategy> {};

TEST_P(RoundTrip, FixedInputs) {
    for (const Input& input : fixedInputs()) {
        SCOPED_TRACE(input.name);
        expectRoundTrip(input.data, GetParam().strategy);
    }
}

// Random short inputs over small alphabets, where matches of every kind and
// distance crowd together, and plain random bytes.
TEST_P(RoundTrip, RandomInputs) {
    std::mt19937_64 random(testSeed("RoundTrip.RandomInputs"));
    for (int round = 0; round < 200; ++round) {
        std::size_t size = random() % 3000;
        unsigned alphabet = round % 4 == 0 ? 256 : 2 + unsigned(random() % 6);
        Bytes data(size);
        for (auto& b : data) b = std::uint8_t(random() % alphabet);
        SCOPED_TRACE("round " + std::to_string(round) + " size " + std::to_string(size));
        expectRoundTrip(data, GetParam().strategy);
        if (HasFatalFailure()) return;
    }
}

// Repeats placed just inside and just outside the reach of each match
// kind; a writer that stretched a limit by one would end the stream early
// (two-byte distance 2304 is the end code) or point at the wrong bytes.
TEST_P(RoundTrip, RepeatsAtTheEdgesOfTheWindow) {
    std::mt19937 random(99);
    for (std::size_t distance : {2302u, 2303u, 2304u, 2305u, 8191u, 8192u, 8193u, 8194u}) {
        for (std::size_t repeat : {2u, 3u, 4u}) {
            // Filler from a large alphabet with no byte of the repeat in it.
            Bytes data;
            for (std::size_t i = 0; i < repeat; ++i) data.push_back(std::uint8_t(i));
            while (data.size() < distance) data.push_back(std::uint8_t(8 + random() % 248));
            for (std::size_t i = 0; i < repeat; ++i) data.push_back(std::uint8_t(i));
            SCOPED_TRACE("distance " + std::to_string(distance) + " repeat " + std::to_string(repeat));
            expectRoundTrip(data, GetParam().strategy);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parsers, RoundTrip, ::testing::ValuesIn(kStrategies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamParser, UsesTheFarthestTwoByteMatchButNotTheEndCode) {
    // "xy", 2301 other bytes, "xy": distance 2303, the farthest two-byte match.
    for (ParseStrategy strategy : {ParseStrategy::greedy, ParseStrategy::optimal}) {
        Bytes data = {'x', 'y'};
        for (std::size_t i = 0; data.size() < 2303; ++i) data.push_back(std::uint8_t(128 + i % 127));
        data.insert(data.end(), {'x', 'y'});
        std::vector<StreamToken> tokens = parseStream(data.data(), data.size(), optionsFor(strategy));
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens.back().length, 2u);
        EXPECT_EQ(tokens.back().distance, 2303u);

        data.insert(data.end() - 2, 'z'); // now 2304 away: only literals reach it
        tokens = parseStream(data.data(), data.size(), optionsFor(strategy));
        EXPECT_EQ(tokens.back().length, 1u);
    }
}

// The optimal parse is never longer than the greedy one over the same
// matches, and on prose it is clearly shorter.
TEST(StreamParser, OptimalIsNotLongerThanGreedy) {
    const Input inputs[] = {
        {"text", makeJapaneseText(256 * 1024, 11)},
        {"game_data", makeGameData(256 * 1024, 12)},
        {"repetitive", makeRepetitiveData(256 * 1024, 13)},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        std::size_t greedy =
            compressStream(input.data.data(), input.data.size(), optionsFor(ParseStrategy::greedy)).size();
        std::size_t optimal =
            compressStream(input.data.data(), input.data.size(), optionsFor(ParseStrategy::optimal)).size();
        EXPECT_LE(optimal, greedy);
        if (input.name == "text")
            EXPECT_LT(optimal * 100, greedy * 97) << "optimal " << optimal << ", greedy " << greedy;
    }
}

} // namespace
