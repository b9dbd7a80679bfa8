#include "os/KeyState.h"

#include <windows.h>

// GetKeyState answers for the input message the thread took from its queue
// last, not for the keyboard at this instant, so a key handled late still
// sees the modifiers that were held when it was pressed.

namespace os
{

bool isControlDown()
{
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

bool isShiftDown()
{
    return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

} // namespace os
