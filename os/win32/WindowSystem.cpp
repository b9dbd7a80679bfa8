#include "os/WindowSystem.h"

#include <windows.h>

#include <SDL.h>
#include <SDL_system.h>

namespace os
{

void selectWindowSystem(const std::string& className)
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "windows");
    // The window class the range's tools find the drill's window by: its
    // name, redrawn whole when resized, with a device context of its own
    // for the OpenGL context.
    SDL_RegisterApp(className.c_str(), CS_HREDRAW | CS_VREDRAW | CS_OWNDC, GetModuleHandleW(nullptr));
}

void onWindowSystemLost(void (*)())
{
    // The window manager is part of the system here; there is no connection
    // that could break while the process runs.
}

} // namespace os
