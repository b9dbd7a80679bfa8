// test-deps: drawdrill_os
#include "os/Clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{

TEST(PerformanceCounter, ReadsTheMonotonicClockInNanoseconds)
{
    int64_t frequency = 0;
    ASSERT_TRUE(os::queryPerformanceFrequency(frequency));
    EXPECT_EQ(frequency, 1000000000);

    // steady_clock is the same monotonic clock the camera process stamps with.
    auto before = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
    int64_t counter = 0;
    ASSERT_TRUE(os::queryPerformanceCounter(counter));
    auto after = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
    EXPECT_LE(before, counter);
    EXPECT_LE(counter, after);
}

} // namespace
