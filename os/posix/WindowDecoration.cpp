#include "os/WindowDecoration.h"

// ELF executables carry no icon resources and X11 windows no system menu;
// the caller sets the icon from a picture and ignores close requests.

namespace os
{

bool setResourceIcon(SDL_Window*)
{
    return false;
}

bool disableCloseBox(SDL_Window*)
{
    return false;
}

} // namespace os
