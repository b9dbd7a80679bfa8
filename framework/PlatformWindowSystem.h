#pragma once
// The window system under SDL: which of SDL's video drivers the engine uses,
// how its windows are named there, and what happens when the connection to
// it breaks. Called by the platform layer, and on Linux by the desktop
// queries (PlatformDesktop.h) that may start SDL's video before the window.

#include <string>

struct SDL_Window;

namespace engine
{

// Before SDL's video starts, wherever it is started: picks the video driver
// the engine's OpenGL loading works with (X11 on Linux, for GLEW's GLX;
// without an X server the start then fails instead of picking another
// driver) and keeps SDL's signal handlers out.
void selectVideoDriver();

// Before the window's own start of SDL's video: the driver as above, and
// the class name where the system takes it once (the Windows window class).
void selectWindowSystem(const std::string& className);

// After the window is made, before it is shown: gives it the class name
// where the system takes it per window (the X11 WM_CLASS, set here so it
// holds also when the desktop queries started the video first).
void nameWindow(SDL_Window* window, const std::string& className);

// After the first window exists: lost is called when the connection to the
// window system breaks, and must not return (it ends the process). Windows
// has no such connection, so there it is never called.
void onWindowSystemLost(void (*lost)());

// The system's own handle of the window (a Windows HWND) for the services
// in os/ that act on it; nullptr where the system has none they use.
void* nativeWindow(SDL_Window* window);

} // namespace engine
