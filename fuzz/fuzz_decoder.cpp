// Arbitrary bytes and output capacities into the decoder, held to the
// literal reference decoder: same success, same bytes, same input
// consumed. The input and output blocks are exactly as large as stated,
// so AddressSanitizer sees any access outside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reference_decoder.h"
#include "stream_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the output capacity.
    const std::size_t capacity = std::size_t(data[0]) | (std::size_t(data[1]) << 8);
    std::vector<std::uint8_t> input(data + 2, data + size);
    std::uint8_t* output = new std::uint8_t[capacity ? capacity : 1];

    DecodeResult result;
    const bool ok = decompressBlock(output, capacity, input.data(), input.size(), &result);
    const ReferenceDecode expected = ReferenceDecoder(input.data(), input.size(), capacity).run();

    if (ok != expected.ok || result.produced > capacity || result.consumed > input.size())
        std::abort();
    if (ok) {
        if (result.produced != expected.output.size() || result.consumed != expected.consumed ||
            (result.produced > 0 && std::memcmp(output, expected.output.data(), result.produced) != 0))
            std::abort();
    }
    delete[] output;
    return 0;
}
