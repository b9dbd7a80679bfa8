#include "framework/PlatformWindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace engine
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

void selectVideoDriver()
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // The frame loop handles SIGINT, SIGTERM and SIGHUP itself (stop
    // sequence first); SDL would install its own at its first start.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

void selectWindowSystem(const std::string& className)
{
    // SDL names its windows from its environment when its video starts;
    // nameWindow covers a video started earlier.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", className.c_str(), 1);
    selectVideoDriver();
}

void nameWindow(SDL_Window* window, const std::string& className)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return;
    // Xlib takes non-const strings but only reads them.
    std::string name = className;
    XClassHint hint;
    hint.res_name = name.data();
    hint.res_class = name.data();
    XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
}

void onWindowSystemLost(void (*lost)())
{
    lostHandler = lost;
    XSetIOErrorHandler(connectionLost);
}

void* nativeWindow(SDL_Window*)
{
    // The services in os/ have nothing to do with an X window.
    return nullptr;
}

} // namespace engine
