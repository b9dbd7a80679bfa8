#pragma once
// The high-resolution performance counter that stamps camera shots and
// reaction times. Both this program and the camera process read the same
// monotonic machine clock, so their stamps can be subtracted. The tick rate
// differs between systems (nanoseconds on Linux, 10 MHz on most Windows
// PCs): every caller divides by queryPerformanceFrequency, never by a constant.

#include <cstdint>

namespace os
{

// The counter now; false (value untouched) when it cannot be read.
bool queryPerformanceCounter(int64_t& value);

// The counter's ticks per second; false (value untouched) when unknown.
bool queryPerformanceFrequency(int64_t& value);

} // namespace os
