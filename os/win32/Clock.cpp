#include "os/Clock.h"

#include <windows.h>

namespace os
{

bool queryPerformanceCounter(int64_t& value)
{
    // The camera process stamps shots with this same counter.
    LARGE_INTEGER now;
    if (!QueryPerformanceCounter(&now))
        return false;
    value = now.QuadPart;
    return true;
}

bool queryPerformanceFrequency(int64_t& value)
{
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return false;
    value = frequency.QuadPart;
    return true;
}

} // namespace os
