#include "framework/PlatformDesktop.h"

#include "framework/PlatformWindowSystem.h"

#include <SDL.h>

#include <cerrno>

// SDL's video layer asks the X server (and any session inhibitor, for the
// screen saver) on our behalf; it can do so only while its video runs.

namespace engine
{

bool listMonitors(std::vector<MonitorInfo>& monitors)
{
    monitors.clear();
    // Started here and never stopped here: the platform layer opens its
    // window on this connection (its own start only counts up SDL's
    // reference), and an X server that resets when its last client leaves
    // would refuse the window's connection if this one had closed first.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        selectVideoDriver();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
    }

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
    return !monitors.empty();
}

bool primaryMonitorSize(int& width, int& height)
{
    std::vector<MonitorInfo> monitors;
    if (!engine::listMonitors(monitors))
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

bool getScreenSaverActive(bool* active, std::uint32_t* error)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        if (error != nullptr)
            *error = ENODEV;
        return false;
    }
    if (active != nullptr)
        *active = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    return true;
}

bool setScreenSaverActive(bool active, std::uint32_t* error)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    {
        if (error != nullptr)
            *error = ENODEV;
        return false;
    }
    if (active)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
    if ((SDL_IsScreenSaverEnabled() == SDL_TRUE) != active)
    {
        if (error != nullptr)
            *error = EIO;
        return false;
    }
    return true;
}

bool isControlDown()
{
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

bool isShiftDown()
{
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

} // namespace engine
