#include "os/KeyState.h"

#include <SDL.h>

namespace os
{

bool isControlDown()
{
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

bool isShiftDown()
{
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

} // namespace os
