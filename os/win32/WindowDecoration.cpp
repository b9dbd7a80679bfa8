#include "os/WindowDecoration.h"

#include <windows.h>

#include <SDL.h>
#include <SDL_syswm.h>

namespace os
{

namespace
{
HWND windowHandle(SDL_Window* window)
{
    if (window == nullptr)
        return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS)
        return nullptr;
    return info.info.win.window;
}
} // namespace

bool setResourceIcon(SDL_Window* window)
{
    HWND handle = windowHandle(window);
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

bool disableCloseBox(SDL_Window* window)
{
    HWND handle = windowHandle(window);
    if (handle == nullptr)
        return false;
    HMENU menu = GetSystemMenu(handle, FALSE);
    if (menu == nullptr)
        return false;
    return EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED) != -1;
}

} // namespace os
