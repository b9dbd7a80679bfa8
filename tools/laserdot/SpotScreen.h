#pragma once
// Where laserdot shows its spot: a window above every other, round, of one
// colour, shown for a while; each back end says when the spot was on the
// screen and when it was gone again, on the performance counter. The X11
// one (Linux) and the Win32 one (Windows, and Windows programs under Wine)
// share laserdot's command line.

#include "os/Clock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace laserdot
{

struct Shown
{
    int64_t on = 0, off = 0;
};

class SpotScreen
{
public:
    virtual ~SpotScreen() = default;
    // Shows a disc of the radius centred on the screen point for ms
    // milliseconds.
    virtual Shown show(int x, int y, int radius, unsigned long rgb, long ms) = 0;
};

// The counter the stamps are read on.
inline int64_t counter()
{
    int64_t ticks = 0;
    os::queryPerformanceCounter(ticks);
    return ticks;
}

// Empty, with `error` saying why, when there is no screen to show it on.
std::unique_ptr<SpotScreen> openScreen(std::string* error);

} // namespace laserdot
