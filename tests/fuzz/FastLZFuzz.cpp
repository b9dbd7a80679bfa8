// The frame decoder meets whatever bytes a damaged or hostile ".anim" file
// holds. Every input is decoded into an output of a capacity taken from its
// first bytes (so short and generous outputs both occur) and allocated to
// exactly that size, so AddressSanitizer stops at any byte written past it
// (a refused block may leave anything inside; the result marks it invalid),
// and compressed and decoded again at both levels, which must give the input
// back.
#include "drill/FastLZ.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t capacity = (size_t(data[0]) << 8 | data[1]) * 4;
    const uint8_t* block = data + 2;
    size_t length = size - 2;

    std::vector<uint8_t> out(capacity);
    long produced = fastlz::decompress(block, length, out.data(), out.size());
    if (produced > long(capacity))
        std::abort();

    for (int level : {1, 2})
    {
        std::vector<uint8_t> packed = fastlz::compress(block, length, level);
        if (packed.size() > fastlz::compressBound(length))
            std::abort();
        std::vector<uint8_t> back(length);
        long n = fastlz::decompress(packed.data(), packed.size(), back.data(), back.size());
        if (length > 0 && (n != long(length) || std::memcmp(back.data(), block, length) != 0))
            std::abort();
    }
    return 0;
}
