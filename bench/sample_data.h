// Deterministic sample inputs for the decoder benchmark and the round-trip
// tests: the kinds of content a game's update archive carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Japanese prose in code page 932, assembled from a built-in word list.
std::vector<std::uint8_t> makeJapaneseText(std::size_t size, std::uint64_t seed);

// Binary game data: record tables, 16-bit samples and 8-bit tiles.
std::vector<std::uint8_t> makeGameData(std::size_t size, std::uint64_t seed);

// Highly repetitive data: runs, short periods and repeated lines.
std::vector<std::uint8_t> makeRepetitiveData(std::size_t size, std::uint64_t seed);
