// Decoder of the compressed stream used by ZR4 archive members and
// compressed archive directories.
//
// The stream interleaves control bits, packed into 32-bit little-endian
// words and consumed from bit 31 down to bit 0, with whole bytes consumed
// in stream order. A control word lies exactly where the decoder stands
// when it needs that word's first bit: the first one at offset 0, every
// later one after all bytes consumed before it. Nothing is read after the
// end code.
//
//   Tokens (bits, then what follows, in this order):
//     1                 byte b                  literal b
//     01 0              byte b                  two-byte match, distance b + 1
//     01 1              byte b, 3 bits x        v = 256 + 8b + x; v == 2303 is
//                                               the end code, else two-byte
//                                               match at distance v + 1
//     00                distance code, length code   general match
//
//   Distance code (distance = v + 1):
//     1                 byte b, 1 bit x         v = 2b + x            0..511
//     01                byte b, 1 bit x         v = 512 + 2b + x      512..1023
//     001               byte b, 2 bits x        v = 1024 + 4b + x     1024..2047
//     0001              byte b, 3 bits x        v = 2048 + 8b + x     2048..4095
//     0000              byte b, 4 bits x        v = 4096 + 16b + x    4096..8191
//
//   Length code:
//     1                                         3
//     01                                        4
//     001               1 bit x                 5 + x                 5..6
//     0001              2 bits x                7 + x                 7..10
//     00001             4 bits x                11 + x                11..26
//     00000             byte b                  27 + b                27..282
//
// Extra bits are read most significant first. Every match copies byte by
// byte from the output written so far, so a match may overlap the bytes it
// produces (distance 1 repeats the last byte).
//
// This header and its source use no platform headers, so the decoder
// builds natively for fuzzing and benchmarks.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Bytes of output a match can reach back.
constexpr size_t kWindowSize = 8192;
// Longest general match (length code 00000 with byte 255).
constexpr size_t kLongestMatch = 282;
// Shortest general match.
constexpr size_t kShortestGeneralMatch = 3;
// Length of a two-byte match.
constexpr size_t kTwoByteMatchLength = 2;
// Farthest two-byte match; the next value of its code is the end code.
constexpr size_t kTwoByteMatchFarthest = 2303;
// Value v of the far two-byte match code (01 1, byte 255, bits 111) that
// ends the stream.
constexpr uint32_t kEndCodeValue = 2303;
// Bytes of one control word.
constexpr size_t kControlWordSize = 4;
// Upper bound of output bytes per input byte of any stream: a token of 27
// or more bytes reads two whole bytes and produces at most kLongestMatch,
// shorter tokens produce at most 26 per byte read. Lets a reader refuse a
// recorded size that no stream of the stored length can decode to.
constexpr size_t kMaxExpansion = kLongestMatch / 2;

enum class DecodeStatus {
    ok,
    inputTruncated, // the stream ends before its end code
    outputOverrun,  // a token would write past the output capacity
    distanceTooFar, // a match reaches before the start of the output
};

struct DecodeResult {
    DecodeStatus status;
    size_t produced; // output bytes written
    size_t consumed; // input bytes read, end code included
};

// Decodes the stream at input (inputLength bytes) into output (room for
// outputCapacity bytes), from the first token up to and including the end
// code. Returns true when the end code was reached; result, when not null,
// receives the status and the numbers of bytes produced and consumed (on a
// failure, how far the decoder got). Nothing is written past
// output + outputCapacity nor read past input + inputLength, whatever the
// stream holds; the bytes between output + produced and that end may have
// been written over. Keeps no state between calls.
bool decompressBlock(uint8_t* output, size_t outputCapacity, const uint8_t* input, size_t inputLength,
                     DecodeResult* result);
