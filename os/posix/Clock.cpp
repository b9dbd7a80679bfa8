#include "os/Clock.h"

#include <time.h>

namespace os
{

namespace
{
// The counter counts nanoseconds of CLOCK_MONOTONIC.
constexpr int64_t PERFORMANCE_FREQUENCY = 1000000000;
} // namespace

bool queryPerformanceCounter(int64_t& value)
{
    // The camera process stamps shots from this same clock.
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    value = static_cast<int64_t>(now.tv_sec) * PERFORMANCE_FREQUENCY + now.tv_nsec;
    return true;
}

bool queryPerformanceFrequency(int64_t& value)
{
    value = PERFORMANCE_FREQUENCY;
    return true;
}

} // namespace os
