#pragma once
// The current state of the modifier keys, for screens that change behaviour
// while Ctrl or Shift is held. Reads the window system's idea of the keyboard,
// so it only knows about keys pressed while one of our windows had focus.

namespace os
{

// True while either Control key is held.
bool isControlDown();

// True while either Shift key is held.
bool isShiftDown();

} // namespace os
