#include "os/Monitors.h"

#include <SDL2/SDL.h>

namespace os
{

bool listMonitors(std::vector<MonitorInfo>& monitors)
{
    monitors.clear();
    const bool wasOpen = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasOpen && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;

    const int count = SDL_GetNumVideoDisplays();
    bool primaryFound = false;
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) != 0)
            continue;
        MonitorInfo info;
        info.x = bounds.x;
        info.y = bounds.y;
        info.width = bounds.w;
        info.height = bounds.h;
        info.primary = !primaryFound && bounds.x == 0 && bounds.y == 0;
        primaryFound = primaryFound || info.primary;
        monitors.push_back(info);
    }
    // A desktop whose displays all sit away from the origin still has one
    // primary: the window system lists it first.
    if (!primaryFound && !monitors.empty())
        monitors.front().primary = true;

    if (!wasOpen)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return !monitors.empty();
}

bool primaryMonitorSize(int& width, int& height)
{
    std::vector<MonitorInfo> monitors;
    if (!listMonitors(monitors))
        return false;
    for (const MonitorInfo& monitor : monitors)
    {
        if (monitor.primary)
        {
            width = monitor.width;
            height = monitor.height;
            return true;
        }
    }
    return false;
}

} // namespace os
