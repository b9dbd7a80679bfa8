#pragma once
// The displays attached to the desktop, for choosing where the drill's window
// goes. The primary display is the one whose top-left corner is the desktop
// origin (0, 0); every other display is secondary. Asking works before the
// window exists: the window system is opened for the question and, if it was
// not open before, closed again.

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
