#include "os/ScreenSaver.h"

#include <windows.h>

// The screen-saver switch of the desktop through SystemParametersInfoW. The
// change is not written to the user profile: it lasts only as long as the
// session, so a drill that dies cannot leave the PC without its screen saver
// after the next log-on.

namespace os
{

namespace
{
std::uint32_t lastError()
{
    const DWORD code = GetLastError();
    // The callers print the code; 0 would read as success.
    return code != 0 ? static_cast<std::uint32_t>(code) : static_cast<std::uint32_t>(ERROR_GEN_FAILURE);
}
} // namespace

bool getScreenSaverActive(bool* active, std::uint32_t* error)
{
    BOOL value = FALSE;
    if (!SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &value, 0))
    {
        if (error != nullptr)
            *error = lastError();
        return false;
    }
    if (active != nullptr)
        *active = value != FALSE;
    return true;
}

bool setScreenSaverActive(bool active, std::uint32_t* error)
{
    if (!SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active ? TRUE : FALSE, nullptr, 0))
    {
        if (error != nullptr)
            *error = lastError();
        return false;
    }
    return true;
}

} // namespace os
