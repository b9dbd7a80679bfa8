#pragma once
// The displays attached to the desktop as the system lists them: a Windows
// service (os/win32/), reached through framework/PlatformDesktop.h, which
// says what primary means. On Linux the displays are the X server's, asked
// by the platform layer through SDL, so there is no posix backend.

#include <vector>

namespace os
{

struct MonitorInfo
{
    int x = 0; // desktop position of the top-left corner, pixels
    int y = 0;
    int width = 0; // current resolution, pixels
    int height = 0;
    bool primary = false;
};

// Every display in the window system's order; false (list empty) when the
// window system cannot be reached.
bool listMonitors(std::vector<MonitorInfo>& monitors);

// The primary display's resolution; false (outputs untouched) when unknown.
bool primaryMonitorSize(int& width, int& height);

} // namespace os
