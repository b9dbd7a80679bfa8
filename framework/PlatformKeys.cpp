#include "framework/PlatformKeys.h"

#include "framework/Keyboard.h"

#include <SDL.h>

namespace engine
{

namespace
{

// Windows virtual-key codes used below.
enum : unsigned int
{
    VK_BACK = 8,
    VK_TAB = 9,
    VK_CLEAR = 12,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_PRINT = 42,
    VK_SNAPSHOT = 44,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_LWIN = 91,
    VK_RWIN = 92,
    VK_APPS = 93,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_LSHIFT = 160,
    VK_RSHIFT = 161,
    VK_LCONTROL = 162,
    VK_RCONTROL = 163,
    VK_LMENU = 164,
    VK_RMENU = 165,
    VK_BROWSER_SEARCH = 170,
    VK_OEM_1 = 186,
    VK_OEM_PLUS = 187,
    VK_OEM_COMMA = 188,
    VK_OEM_MINUS = 189,
    VK_OEM_PERIOD = 190,
    VK_OEM_2 = 191,
    VK_OEM_3 = 192,
    VK_OEM_4 = 219,
    VK_OEM_5 = 220,
    VK_OEM_6 = 221,
    VK_OEM_7 = 222,
    VK_OEM_102 = 226
};

// Keys other than letters, by position: Windows names the digit row and the
// punctuation keys after the US layout whatever the layout in use, which is
// what the scan code gives us too.
unsigned int virtualKeyFromScancode(int scancode)
{
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + static_cast<unsigned int>(scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + static_cast<unsigned int>(scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + static_cast<unsigned int>(scancode - SDL_SCANCODE_F13);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<unsigned int>(scancode - SDL_SCANCODE_KP_1);
    // clang-format off
    switch (scancode)
    {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_CLEAR: return VK_CLEAR;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_AC_SEARCH: return VK_BROWSER_SEARCH;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
    }
    // clang-format on
}

// PC scan codes (set 1) by SDL scan code; 0xE0xx marks an extended key.
uint16_t pcScanCode(int scancode)
{
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return letters[scancode - SDL_SCANCODE_A];
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return static_cast<uint16_t>(0x02 + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return static_cast<uint16_t>(0x3B + (scancode - SDL_SCANCODE_F1));
    // clang-format off
    switch (scancode)
    {
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_PRINTSCREEN: return 0xE037;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_PAUSE: return 0x45;
    case SDL_SCANCODE_INSERT: return 0xE052;
    case SDL_SCANCODE_HOME: return 0xE047;
    case SDL_SCANCODE_PAGEUP: return 0xE049;
    case SDL_SCANCODE_DELETE: return 0xE053;
    case SDL_SCANCODE_END: return 0xE04F;
    case SDL_SCANCODE_PAGEDOWN: return 0xE051;
    case SDL_SCANCODE_RIGHT: return 0xE04D;
    case SDL_SCANCODE_LEFT: return 0xE04B;
    case SDL_SCANCODE_DOWN: return 0xE050;
    case SDL_SCANCODE_UP: return 0xE048;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0xE045;
    case SDL_SCANCODE_KP_DIVIDE: return 0xE035;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_ENTER: return 0xE01C;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_APPLICATION: return 0xE05D;
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_LGUI: return 0xE05B;
    case SDL_SCANCODE_RCTRL: return 0xE01D;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_RALT: return 0xE038;
    case SDL_SCANCODE_RGUI: return 0xE05C;
    default: return 0;
    }
    // clang-format on
}

} // namespace

unsigned int virtualKeyFromSdl(int sdlKeycode, int sdlScancode)
{
    // Letters follow the layout (a German keyboard's Z key sends 'Z'), as
    // Windows' virtual keys do; a layout whose letter key carries no Latin
    // letter falls back to the key's US position.
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z')
        return 'A' + static_cast<unsigned int>(sdlKeycode - 'a');
    if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z)
        return 'A' + static_cast<unsigned int>(sdlScancode - SDL_SCANCODE_A);
    return virtualKeyFromScancode(sdlScancode);
}

unsigned int virtualKeyFromSdl(int sdlKeycode, int sdlScancode, bool numLock)
{
    if (!numLock)
    {
        // clang-format off
        switch (sdlScancode)
        {
        case SDL_SCANCODE_KP_0: return VK_INSERT;
        case SDL_SCANCODE_KP_1: return VK_END;
        case SDL_SCANCODE_KP_2: return VK_DOWN;
        case SDL_SCANCODE_KP_3: return VK_NEXT;
        case SDL_SCANCODE_KP_4: return VK_LEFT;
        case SDL_SCANCODE_KP_5: return VK_CLEAR;
        case SDL_SCANCODE_KP_6: return VK_RIGHT;
        case SDL_SCANCODE_KP_7: return VK_HOME;
        case SDL_SCANCODE_KP_8: return VK_UP;
        case SDL_SCANCODE_KP_9: return VK_PRIOR;
        case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
        default: break;
        }
        // clang-format on
    }
    return virtualKeyFromSdl(sdlKeycode, sdlScancode);
}

int keyCodeFromVirtualKey(unsigned int vk, bool shifted)
{
    if (vk >= '0' && vk <= '9')
    {
        static const char shiftedDigits[] = ")!@#$%^&*(";
        return shifted ? shiftedDigits[vk - '0'] : static_cast<int>(vk);
    }
    if (vk >= 'A' && vk <= 'Z')
        return shifted ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return Keyboard::KEY_KP_0 + static_cast<int>(vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk < VK_F1 + 12)
        return Keyboard::KEY_F1 + static_cast<int>(vk - VK_F1);

    // clang-format off
    switch (vk)
    {
    case VK_BACK:
    case 127: return Keyboard::KEY_BACKSPACE;
    case VK_TAB: return shifted ? Keyboard::KEY_BACK_TAB : Keyboard::KEY_TAB;
    case VK_RETURN: return Keyboard::KEY_RETURN;
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: return Keyboard::KEY_SHIFT;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return Keyboard::KEY_CTRL;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return Keyboard::KEY_ALT;
    case VK_PAUSE: return Keyboard::KEY_PAUSE;
    case VK_CAPITAL: return Keyboard::KEY_CAPS_LOCK;
    case VK_ESCAPE: return Keyboard::KEY_ESCAPE;
    case VK_SPACE: return Keyboard::KEY_SPACE;
    case VK_PRIOR: return Keyboard::KEY_PG_UP;
    case VK_NEXT: return Keyboard::KEY_PG_DOWN;
    case VK_END: return Keyboard::KEY_END;
    case VK_HOME: return Keyboard::KEY_HOME;
    case VK_LEFT: return Keyboard::KEY_LEFT_ARROW;
    case VK_UP: return Keyboard::KEY_UP_ARROW;
    case VK_RIGHT: return Keyboard::KEY_RIGHT_ARROW;
    case VK_DOWN: return Keyboard::KEY_DOWN_ARROW;
    case VK_PRINT: return Keyboard::KEY_PRINT;
    case VK_INSERT: return Keyboard::KEY_INSERT;
    case VK_DELETE: return Keyboard::KEY_DELETE;
    case VK_LWIN:
    case VK_RWIN: return Keyboard::KEY_HYPER;
    case VK_APPS: return Keyboard::KEY_MENU;
    case VK_MULTIPLY: return Keyboard::KEY_KP_MULTIPLY;
    case VK_ADD: return Keyboard::KEY_KP_PLUS;
    case VK_SUBTRACT: return Keyboard::KEY_KP_MINUS;
    case VK_DECIMAL: return Keyboard::KEY_KP_DECIMAL;
    case VK_DIVIDE: return Keyboard::KEY_KP_DIVIDE;
    case VK_NUMLOCK: return Keyboard::KEY_NUM_LOCK;
    case VK_SCROLL: return Keyboard::KEY_SCROLL_LOCK;
    case VK_BROWSER_SEARCH: return Keyboard::KEY_SEARCH;
    case VK_OEM_1: return shifted ? ':' : ';';
    // This key gives '+' unshifted, not '=', and '=' shifted: kept as the
    // game has always seen it.
    case VK_OEM_PLUS: return shifted ? '=' : '+';
    case VK_OEM_COMMA: return shifted ? '<' : ',';
    case VK_OEM_MINUS: return shifted ? '_' : '-';
    case VK_OEM_PERIOD: return shifted ? '>' : '.';
    case VK_OEM_2: return shifted ? '?' : '/';
    case VK_OEM_3: return shifted ? '~' : '`';
    case VK_OEM_4: return shifted ? '{' : '[';
    case VK_OEM_5: return shifted ? '|' : '\\';
    case VK_OEM_6: return shifted ? '}' : ']';
    case VK_OEM_7: return shifted ? '"' : '\'';
    default: return Keyboard::KEY_NONE;
    }
    // clang-format on
}

uint32_t keyMessageParam(int sdlScancode, bool repeat, bool release)
{
    uint16_t scan = pcScanCode(sdlScancode);
    uint32_t param = 1;
    param |= static_cast<uint32_t>(scan & 0xFF) << 16;
    if ((scan & 0xFF00) == 0xE000)
        param |= 1u << 24;
    if (repeat || release)
        param |= 1u << 30;
    if (release)
        param |= 1u << 31;
    return param;
}

unsigned int controlCharacterForVirtualKey(unsigned int vk)
{
    switch (vk)
    {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        return vk;
    default:
        return 0;
    }
}

uint32_t keyModifierBits(bool shift, bool control)
{
    return (shift ? KEY_PARAM_SHIFT : 0u) | (control ? KEY_PARAM_CONTROL : 0u);
}

} // namespace engine
