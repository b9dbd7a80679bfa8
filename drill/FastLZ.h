#pragma once
// The block codec the targets' animation frames are stored with (levels 1 and
// 2 of the FastLZ byte format). The decoder is written for untrusted files: it
// refuses every malformed block and never reads or writes outside the buffers
// it is given. The encoder exists for the asset generator; the program itself
// only decodes. Neither keeps state between calls.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fastlz
{

// The level a block announces in the top three bits of its first byte: 1 or 2,
// or 0 when the byte names no level this codec speaks (or the block is empty).
int blockLevel(const uint8_t* input, size_t length);

// Decodes one block of `length` bytes into `output`, writing at most
// `capacity` bytes. Returns the number of bytes produced, or -1 when the block
// is malformed or would not fit. The block is checked as it is decoded, in one
// pass: every instruction is checked before it is carried out, so nothing is
// ever read past the input or written past the capacity, but a refused block
// may already have written part of the output, which the -1 marks invalid
// (Action decodes into a spare buffer for that reason, so a target keeps its
// previous picture). On success too the bytes of the output past the result
// may have been overwritten: the copies run in fixed-size steps inside the
// capacity for speed.
long decompress(const uint8_t* input, size_t length, uint8_t* output, size_t capacity);

// Decodes a block that must give exactly `size` bytes (a whole frame). False
// for a malformed, shorter or longer block; the output is then invalid, as
// above.
bool decompressExact(const uint8_t* input, size_t length, uint8_t* output, size_t size);

// Compresses `length` bytes at level 1 or 2 (any other level is taken as 1).
// An empty input gives an empty block; any other block ends with a literal
// run. Deterministic: the same input always gives the same block.
std::vector<uint8_t> compress(const uint8_t* input, size_t length, int level);

// The largest block compress() can make from `length` bytes: every 32 bytes of
// literals cost one control byte.
size_t compressBound(size_t length);

} // namespace fastlz
