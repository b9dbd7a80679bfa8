#include "os/Monitors.h"

#include <windows.h>

namespace os
{

bool listMonitors(std::vector<MonitorInfo>& monitors)
{
    monitors.clear();
    for (DWORD index = 0;; ++index)
    {
        DISPLAY_DEVICEW device = {};
        device.cb = sizeof device;
        if (!EnumDisplayDevicesW(nullptr, index, &device, 0))
            break;
        // Adapters without a display on the desktop have no position.
        if ((device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0)
            continue;
        DEVMODEW mode = {};
        mode.dmSize = sizeof mode;
        if (!EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode))
            continue;
        MonitorInfo info;
        info.x = mode.dmPosition.x;
        info.y = mode.dmPosition.y;
        info.width = static_cast<int>(mode.dmPelsWidth);
        info.height = static_cast<int>(mode.dmPelsHeight);
        info.primary = (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
        monitors.push_back(info);
    }
    return !monitors.empty();
}

bool primaryMonitorSize(int& width, int& height)
{
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    if (w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

} // namespace os
