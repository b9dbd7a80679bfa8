#include "os/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

TEST(RandomSource, GivesDifferentValues)
{
    std::set<uint32_t> values;
    for (int i = 0; i < 16; ++i)
    {
        uint32_t value = 0;
        ASSERT_TRUE(os::randomUInt32(value));
        values.insert(value);
    }
    // Sixteen equal draws from 2^32 values would mean no randomness at all.
    EXPECT_GT(values.size(), 8u);
}

} // namespace
