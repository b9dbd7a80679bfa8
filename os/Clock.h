#pragma once
// The high-resolution performance counter that stamps camera shots and
// reaction times. Both this program and the camera process read the same
// monotonic machine clock, so their stamps can be subtracted. Ticks are
// nanoseconds here; callers still divide by the frequency rather than assume it.

#include <cstdint>

namespace os
{

// Ticks per second of the performance counter.
constexpr int64_t PERFORMANCE_FREQUENCY = 1000000000;

// The counter now; false (value untouched) when it cannot be read.
bool queryPerformanceCounter(int64_t& value);

// The counter's ticks per second; false (value untouched) when unknown.
bool queryPerformanceFrequency(int64_t& value);

} // namespace os
