#include "os/ScreenSaver.h"

#include <SDL2/SDL.h>

#include <cerrno>

// The desktop's screen saver is held off through SDL's video layer, which
// asks the X server (and any session inhibitor) on our behalf. SDL can do so
// only while its video subsystem runs, i.e. once the window exists.

namespace os
{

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

} // namespace os
