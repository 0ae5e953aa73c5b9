// Deterministic sample inputs for the decoder benchmark and the round-trip
// tests: the kinds of content a game's update archive carries.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <vector>

// Japanese prose in code page 932, assembled from a built-in word list.
std::vector<uint8_t> makeJapaneseText(size_t size, uint64_t seed);

// Binary game data: record tables, 16-bit samples and 8-bit tiles.
std::vector<uint8_t> makeGameData(size_t size, uint64_t seed);

// Highly repetitive data: runs, short periods and repeated lines.
std::vector<uint8_t> makeRepetitiveData(size_t size, uint64_t seed);
