#include "os/WindowDecoration.h"

#include <windows.h>

namespace os
{

bool setResourceIcon(void* window)
{
    HWND handle = static_cast<HWND>(window);
    if (handle == nullptr)
        return false;
    // A shared icon from the module's resources: the system frees it with
    // the module, so nothing is destroyed here.
    HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(PROGRAM_ICON_RESOURCE), IMAGE_ICON,
                             0, 0, LR_DEFAULTSIZE | LR_SHARED);
    if (icon == nullptr)
        return false;
    SendMessageW(handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    return true;
}

bool disableCloseBox(void* window)
{
    HWND handle = static_cast<HWND>(window);
    if (handle == nullptr)
        return false;
    HMENU menu = GetSystemMenu(handle, FALSE);
    if (menu == nullptr)
        return false;
    return EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED) != -1;
}

} // namespace os
