#include "os/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{

TEST(PerformanceCounter, AdvancesAtTheFrequencyItReports)
{
    int64_t frequency = 0;
    ASSERT_TRUE(os::queryPerformanceFrequency(frequency));
    // Reaction times are taken as counter / (frequency / 1000) in floats;
    // below a kilohertz a millisecond would not even be one tick.
    ASSERT_GE(frequency, 1000);

    int64_t first = 0;
    int64_t second = 0;
    ASSERT_TRUE(os::queryPerformanceCounter(first));
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(os::queryPerformanceCounter(second));
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Both clocks measured the same pause: a counter divided by the wrong
    // rate would be off by a factor of 100 (10 MHz against nanoseconds).
    const double counterSeconds = static_cast<double>(second - first) / static_cast<double>(frequency);
    EXPECT_GT(counterSeconds, 0.5 * wallSeconds);
    EXPECT_LT(counterSeconds, 2.0 * wallSeconds + 0.05);
}

#if !defined(_WIN32)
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
#endif

} // namespace
