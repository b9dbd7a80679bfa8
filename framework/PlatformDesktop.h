#pragma once
// What the desktop around the game's window offers, asked of the window
// system the platform layer runs on: the attached displays (for choosing
// where the window goes), the screen-saver switch (off while the drill runs,
// so a long wait between rounds never blanks the projection) and the
// modifier keys. On Linux the answers come from SDL's X11 driver
// (posix/PlatformDesktopSDL.cpp); on Windows from the system's own calls
// behind os/ (win32/PlatformDesktopWin32.cpp).
//
// The primary display is the one whose top-left corner is the desktop
// origin (0, 0); every other display is secondary. Asking for the displays
// works before the window exists. On Linux it starts SDL's video and leaves
// it running, so the window later opens on the same X connection: an X
// server that resets when its last client leaves would refuse a second one.

#include "os/Monitors.h"

#include <cstdint>
#include <vector>

namespace engine
{

// The system's own record of a display (os/Monitors.h), on every platform.
using MonitorInfo = os::MonitorInfo;

// Every display in the window system's order; false (list empty) when the
// window system cannot be reached.
bool listMonitors(std::vector<MonitorInfo>& monitors);

// The primary display's resolution; false (outputs untouched) when unknown.
bool primaryMonitorSize(int& width, int& height);

// Reads whether the screen saver may start. False, with *error set to a
// system error code (never 0), when the setting cannot be read; on Linux
// that is before the window system is open.
bool getScreenSaverActive(bool* active, std::uint32_t* error);

// Allows (true) or prevents (false) the screen saver. False, with *error
// set, when the setting cannot be changed.
bool setScreenSaverActive(bool active, std::uint32_t* error);

// True while either Control (Shift) key is held, as the window system saw
// the keyboard: only keys pressed while one of our windows had the focus
// count. On Windows the answer is for the input message taken last, so a key
// handled late still sees the modifiers held when it was pressed.
bool isControlDown();
bool isShiftDown();

} // namespace engine
