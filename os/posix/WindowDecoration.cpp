#include "os/WindowDecoration.h"

// ELF executables carry no icon resources and X11 windows no system menu;
// the caller sets the icon from a picture and ignores close requests.

namespace os
{

bool setResourceIcon(void*)
{
    return false;
}

bool disableCloseBox(void*)
{
    return false;
}

} // namespace os
