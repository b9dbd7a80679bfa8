#pragma once
// The frame codec as it stood before the single-pass decoder and the
// chain-searching encoder: a decoder that checks the whole block before a
// writing pass, and an encoder that keeps one position per hash and updates
// it at every position inside a match. Kept only so the benchmarks can
// measure the current codec against it in the same run; the program never
// links it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace previous_fastlz
{

int blockLevel(const uint8_t* input, size_t length);
long decompress(const uint8_t* input, size_t length, uint8_t* output, size_t capacity);
bool decompressExact(const uint8_t* input, size_t length, uint8_t* output, size_t size);
std::vector<uint8_t> compress(const uint8_t* input, size_t length, int level);
size_t compressBound(size_t length);

} // namespace previous_fastlz
