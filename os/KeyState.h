#pragma once
// The current state of the modifier keys as the system's input queue has it:
// a Windows service (os/win32/), reached through framework/PlatformDesktop.h.
// Linux has no such service below the window system; there the platform
// layer asks SDL's X11 driver instead, so there is no posix backend.

namespace os
{

// True while either Control key is held.
bool isControlDown();

// True while either Shift key is held.
bool isShiftDown();

} // namespace os
