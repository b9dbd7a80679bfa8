#include "framework/PlatformDisplayChanges.h"

#include <windows.h>

#include <SDL.h>
#include <SDL_syswm.h>

namespace engine
{

namespace
{

// The window's procedure before ours, which gets every message after us.
WNDPROC previous = nullptr;
HWND watched = nullptr;
// Set by the window procedure, taken by the frame loop; both run on the
// thread that made the window.
bool changed = false;

LRESULT CALLBACK listen(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A resolution or arrangement change reaches every top-level window as
    // a sent message, which never passes SDL's message hook.
    if (message == WM_DISPLAYCHANGE || (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA))
        changed = true;
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

} // namespace

bool watchDisplayChanges(SDL_Window* window)
{
    if (window == nullptr)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS)
        return false;
    HWND handle = info.info.win.window;
    if (handle == watched)
        return true;
    if (watched != nullptr && IsWindow(watched))
        SetWindowLongPtrW(watched, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&listen)));
    if (previous == nullptr)
    {
        watched = nullptr;
        return false;
    }
    watched = handle;
    changed = false;
    return true;
}

bool takeDisplayChange()
{
    const bool was = changed;
    changed = false;
    return was;
}

} // namespace engine
