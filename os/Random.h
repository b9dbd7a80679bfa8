#pragma once
// The operating system's non-deterministic random source, for the drill's
// random start delay. Not for secrets of our own; it simply is the best
// source there is.

#include <cstdint>

namespace os
{

// A 32-bit value from the source; false (value untouched) when it fails.
bool randomUInt32(uint32_t& value);

} // namespace os
