#pragma once
// The window system under SDL: which of SDL's video drivers the engine uses
// and how its windows are named there, and what happens when the connection
// to it breaks. Called by the platform layer only, around SDL's video start.

#include <string>

namespace os
{

// Before SDL's video subsystem starts: picks the video driver the engine's
// OpenGL loading works with and gives our windows the class name (the X11
// WM_CLASS, or the Windows window class).
void selectWindowSystem(const std::string& className);

// After the first window exists: lost is called when the connection to the
// window system breaks, and must not return (it ends the process). Windows
// has no such connection, so there it is never called.
void onWindowSystemLost(void (*lost)());

} // namespace os
