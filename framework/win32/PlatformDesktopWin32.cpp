#include "framework/PlatformDesktop.h"

#include "os/KeyState.h"
#include "os/Monitors.h"
#include "os/ScreenSaver.h"

// Windows answers these itself, without SDL: the desktop's own monitor list
// and screen-saver setting, and the modifier state of the message taken last.

namespace engine
{

bool listMonitors(std::vector<MonitorInfo>& monitors)
{
    monitors.clear();
    return os::listMonitors(monitors) && !monitors.empty();
}

bool primaryMonitorSize(int& width, int& height)
{
    return os::primaryMonitorSize(width, height);
}

bool getScreenSaverActive(bool* active, std::uint32_t* error)
{
    return os::getScreenSaverActive(active, error);
}

bool setScreenSaverActive(bool active, std::uint32_t* error)
{
    return os::setScreenSaverActive(active, error);
}

bool isControlDown()
{
    return os::isControlDown();
}

bool isShiftDown()
{
    return os::isShiftDown();
}

} // namespace engine
