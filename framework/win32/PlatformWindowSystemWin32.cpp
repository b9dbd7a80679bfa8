#include "framework/PlatformWindowSystem.h"

#include <windows.h>

#include <SDL.h>
#include <SDL_system.h>
#include <SDL_syswm.h>

namespace engine
{

void selectVideoDriver()
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "windows");
    // The frame loop handles SIGINT, SIGTERM and SIGHUP itself (stop
    // sequence first); SDL would install its own at its first start.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void selectWindowSystem(const std::string& className)
{
    selectVideoDriver();
    // The window class the range's tools find the drill's window by: its
    // name, redrawn whole when resized, with a device context of its own
    // for the OpenGL context.
    SDL_RegisterApp(className.c_str(), CS_HREDRAW | CS_VREDRAW | CS_OWNDC, GetModuleHandleW(nullptr));
}

void nameWindow(SDL_Window*, const std::string&)
{
    // The class was registered before the video started.
}

void onWindowSystemLost(void (*)())
{
    // The window manager is part of the system here; there is no connection
    // that could break while the process runs.
}

void* nativeWindow(SDL_Window* window)
{
    if (window == nullptr)
        return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS)
        return nullptr;
    return info.info.win.window;
}

} // namespace engine
