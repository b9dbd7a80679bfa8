#pragma once
// What the system itself puts on the drill's window: the program's own icon
// from the executable's resources, and the close box turned off, since the
// operator ends the drill from its menu and a window closed by accident
// would leave the range without its launcher. Systems without these
// answer false and the caller goes on (the icon is then drawn from a
// picture file, and the platform layer ignores close requests itself).

namespace os
{

// The resource number of the program's icon in its executable.
constexpr int PROGRAM_ICON_RESOURCE = 101;

// The window is the system's own handle (a Windows HWND), nullptr where the
// system has none these apply to.

// Gives the window the icon resource PROGRAM_ICON_RESOURCE of the running
// executable as its big icon. False when the executable has none or the
// window is missing.
bool setResourceIcon(void* window);

// Greys out the Close item of the window's system menu, which also turns off
// its close box. False where the system has no such menu.
bool disableCloseBox(void* window);

} // namespace os
