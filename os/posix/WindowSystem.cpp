#include "os/WindowSystem.h"

#include <SDL.h>
#include <X11/Xlib.h>

namespace os
{

namespace
{
void (*lostHandler)() = nullptr;

// Xlib calls this when the connection to the X server breaks and would end
// the process with exit() once it returns; the handler leaves another way.
int connectionLost(Display*)
{
    if (lostHandler != nullptr)
        lostHandler();
    return 0;
}
} // namespace

void selectWindowSystem(const std::string& className)
{
    // SDL reads the window class once, from its environment, when it
    // connects to the X server.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", className.c_str(), 1);
    // GLEW loads its entry points through GLX, so only the X11 driver will
    // do; without an X server this fails instead of picking another driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

void onWindowSystemLost(void (*lost)())
{
    lostHandler = lost;
    XSetIOErrorHandler(connectionLost);
}

} // namespace os
