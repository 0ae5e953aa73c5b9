// Encoder of the archive's compressed stream (format in
// src/archive/stream_decoder.h).
//
// Writing rules it keeps: the first control word is reserved at offset 0;
// a control bit goes into the current word at the next lower position and a
// byte is appended at the end; a new word is reserved at the current end
// only when a bit must be written and the current word is full; two-byte
// matches use distances 1 to 2303 (2304 would be the end code), general
// matches distances 1 to 8192 and lengths 3 to 282; the stream ends with
// the end code and the last word's unused bits are 0.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <vector>

enum class ParseStrategy {
    greedy,  // longest match at each position
    optimal, // shortest stream over the matches found, by dynamic programming
};

// One token of a parse. length 1 is a literal (the input byte at its
// position), 2 a two-byte match, 3 to 282 a general match.
struct StreamToken {
    uint16_t length;
    uint16_t distance; // 0 for a literal
};

struct EncoderOptions {
    ParseStrategy strategy = ParseStrategy::optimal;
    // Candidates examined per position along a hash chain.
    unsigned maxChainSteps = 256;
};

// Chooses the tokens for data; the tokens cover data exactly, in order.
std::vector<StreamToken> parseStream(const uint8_t* data, size_t size, const EncoderOptions& options);

// Writes tokens for data as a complete stream, end code included. Returns
// an empty vector (never a valid stream) when the tokens do not cover data
// exactly, a match reaches before the start of data, or a token leaves the
// format's ranges.
std::vector<uint8_t> writeStream(const uint8_t* data, size_t size, const std::vector<StreamToken>& tokens);

// parseStream followed by writeStream.
std::vector<uint8_t> compressStream(const uint8_t* data, size_t size, const EncoderOptions& options = EncoderOptions());

// Exact cost of a token in stream bits, a whole byte counting 8 and a
// control bit 1 (each 32 control bits take one 4-byte word).
unsigned tokenCostBits(const StreamToken& token);
