#pragma once
// The performance counter's rate for tests that turn stamps into
// milliseconds. It is not a constant: nanoseconds on Linux, 10 MHz on most
// Windows machines and under Wine.

#include "os/Clock.h"

#include <cstdint>

namespace testsupport
{

inline int64_t counterTicksPerSecond()
{
    int64_t frequency = 0;
    return os::queryPerformanceFrequency(frequency) && frequency > 0 ? frequency : 1;
}

inline double counterTicksPerMs()
{
    return static_cast<double>(counterTicksPerSecond()) / 1000.0;
}

} // namespace testsupport
