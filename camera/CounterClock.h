#pragma once
// The performance counter as drawcam reads it: the clock of every frame
// stamp and of the drill's own times.

#include "os/Clock.h"

#include <cstdint>

namespace camera
{

inline int64_t counterNow()
{
    int64_t ticks = 0;
    os::queryPerformanceCounter(ticks);
    return ticks;
}

// Ticks per second; without a known rate, ticks count as milliseconds.
inline int64_t counterFrequency()
{
    int64_t ticks = 0;
    if (!os::queryPerformanceFrequency(ticks) || ticks <= 0)
        ticks = 1000;
    return ticks;
}

inline double ticksToMs(int64_t ticks, int64_t frequency)
{
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency);
}

} // namespace camera
