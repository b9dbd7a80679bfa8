#pragma once
// A plain decoder of the same block format, written from the format's
// description without any tuning: one pass, every instruction checked before
// it is carried out, literal runs copied with memcpy and matches byte by
// byte. It stands in for a straightforward decoder (no decoder of another
// origin is available on this machine) so the benchmarks can show what the
// current decoder's pattern fills and fixed-size copies gain over the
// obvious loop. The program never links it.

#include <cstddef>
#include <cstdint>

namespace plain_fastlz
{

// The number of bytes produced, or -1 for a malformed block or one that does
// not fit `capacity`.
long decompress(const uint8_t* input, size_t length, uint8_t* output, size_t capacity);

} // namespace plain_fastlz
