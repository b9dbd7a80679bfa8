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

// Bits of a key message's second parameter that Windows leaves reserved
// (25 and 26), used here to carry Shift and Ctrl as they stood when the key
// was pressed. A screen that reads them gets the chord the operator typed
// even when the message is handled long after the keys were let go, which
// asking the keyboard at handling time does not give on a busy machine. The
// Windows backend fills them from GetKeyState, the state as of the message.
constexpr uint32_t KEY_PARAM_SHIFT = 1u << 25;
constexpr uint32_t KEY_PARAM_CONTROL = 1u << 26;
constexpr uint32_t KEY_PARAM_MODIFIERS = KEY_PARAM_SHIFT | KEY_PARAM_CONTROL;

// The modifier bits above for the state of the Shift and Ctrl keys.
uint32_t keyModifierBits(bool shift, bool control);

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
