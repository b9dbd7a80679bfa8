#pragma once
// The desktop's screen-saver switch as the system keeps it: a Windows
// service (os/win32/), reached through framework/PlatformDesktop.h. On Linux
// the switch belongs to the X server and its session, asked by the platform
// layer through SDL, so there is no posix backend. On failure the calls
// report a system error code (never 0) for the caller's message.

#include <cstdint>

namespace os
{

// Reads whether the screen saver may start. False, with *error set, when the
// setting cannot be read.
bool getScreenSaverActive(bool* active, std::uint32_t* error);

// Allows (true) or prevents (false) the screen saver. False, with *error set,
// when the setting cannot be changed.
bool setScreenSaverActive(bool active, std::uint32_t* error);

} // namespace os
