#pragma once
// Keyboard translation between SDL and what the game sees: the Windows
// virtual-key codes and message parameters that the raw message hook
// receives, and the engine key codes derived from them. Kept apart from
// Platform so the tables can be checked on their own.

#include <cstdint>

namespace engine
{

// Message ids passed to Game::windowMessageEvent, as Windows numbers them.
enum WindowMessageId : uint32_t
{
    WINDOW_MESSAGE_KEY_DOWN = 256,
    WINDOW_MESSAGE_KEY_UP = 257,
    WINDOW_MESSAGE_CHAR = 258,
    WINDOW_MESSAGE_UNICHAR = 265
};

// Windows virtual-key code for an SDL key (SDL_Keycode, SDL_Scancode), with
// the generic modifier codes Windows sends in key messages (Shift 16,
// Control 17, Alt 18). 0 for keys Windows has no code for.
unsigned int virtualKeyFromSdl(int sdlKeycode, int sdlScancode);

// The same with the NumLock state: with NumLock off the numeric pad's digit
// and decimal keys are the navigation keys printed on them (keypad 4 is the
// left arrow, 37), as Windows reports them.
unsigned int virtualKeyFromSdl(int sdlKeycode, int sdlScancode, bool numLock);

// Engine key code for a virtual-key code; shifted means Shift held and the
// caps-lock flag differ. 0 for keys without a code.
int keyCodeFromVirtualKey(unsigned int virtualKey, bool shifted);

// The second message parameter of a key message, packed as Windows does:
// repeat count 1 (bits 0-15), PC scan code (bits 16-23), extended-key flag
// (bit 24), previous key state (bit 30: set for auto-repeat and for key up)
// and transition state (bit 31: set for key up). The scan code is 0 for keys
// without one.
uint32_t keyMessageParam(int sdlScancode, bool repeat, bool release);

// The character a key press produces as a character message when no text
// event comes for it (Backspace 8, Tab 9, Enter 13, Escape 27), else 0.
unsigned int controlCharacterForVirtualKey(unsigned int virtualKey);

} // namespace engine
