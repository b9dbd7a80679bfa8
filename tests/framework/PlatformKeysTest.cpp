// The key tables for what the X end-to-end tests cannot send: keys outside
// the test server's keyboard map, other layouts, and the message packing.
#include "framework/PlatformKeys.h"
#include "framework/Keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

TEST(PlatformKeys, VirtualKeysMapToEngineKeyCodes)
{
    struct Case
    {
        unsigned int virtualKey;
        int plain, shifted;
    } cases[] = {
        {127, 8, 8},       {96, 4272, 4272}, {105, 4281, 4281},   {110, 4270, 4270}, {42, 4193, 4193},
        {44, 0, 0}, // print screen has no code of its own
        {144, 4223, 4223}, {160, 225, 225},  {161, 225, 225},     {162, 227, 227},   {165, 233, 233},
        {20, 229, 229},    {92, 4333, 4333}, {170, 65450, 65450}, {124, 0, 0}, // F13
        {255, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(engine::keyCodeFromVirtualKey(c.virtualKey, false), c.plain) << c.virtualKey;
        EXPECT_EQ(engine::keyCodeFromVirtualKey(c.virtualKey, true), c.shifted) << c.virtualKey;
    }
}

TEST(PlatformKeys, LettersFollowTheLayoutOtherKeysTheirPosition)
{
    struct Case
    {
        int keycode, scancode;
        unsigned int virtualKey;
    } cases[] = {
        // A German keyboard: the key in the US 'Y' position types 'z'.
        {'z', SDL_SCANCODE_Y, 'Z'},
        // A layout whose letter key carries no Latin letter keeps the position.
        {0x0444, SDL_SCANCODE_A, 'A'},
        // A French digit row types '&' but is still the digit key.
        {'&', SDL_SCANCODE_1, '1'},
        // The German o-umlaut sits where the US semicolon is.
        {0xF6, SDL_SCANCODE_SEMICOLON, 186},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 101},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
        {SDLK_RALT, SDL_SCANCODE_RALT, 18},
        {SDLK_AC_SEARCH, SDL_SCANCODE_AC_SEARCH, 170},
        {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 144},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::virtualKeyFromSdl(c.keycode, c.scancode), c.virtualKey) << c.scancode;
}

TEST(PlatformKeys, NumericPadFollowsNumLock)
{
    struct Case
    {
        int scancode;
        unsigned int withNumLock, withoutNumLock;
    } cases[] = {
        {SDL_SCANCODE_KP_0, 96, 45},
        {SDL_SCANCODE_KP_1, 97, 35},
        {SDL_SCANCODE_KP_2, 98, 40},
        {SDL_SCANCODE_KP_3, 99, 34},
        {SDL_SCANCODE_KP_4, 100, 37},
        {SDL_SCANCODE_KP_5, 101, 12},
        {SDL_SCANCODE_KP_6, 102, 39},
        {SDL_SCANCODE_KP_7, 103, 36},
        {SDL_SCANCODE_KP_8, 104, 38},
        {SDL_SCANCODE_KP_9, 105, 33},
        {SDL_SCANCODE_KP_PERIOD, 110, 46},
        // Operators and Enter do not depend on it.
        {SDL_SCANCODE_KP_MULTIPLY, 106, 106},
        {SDL_SCANCODE_KP_ENTER, 13, 13},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(engine::virtualKeyFromSdl(0, c.scancode, true), c.withNumLock) << c.scancode;
        EXPECT_EQ(engine::virtualKeyFromSdl(0, c.scancode, false), c.withoutNumLock) << c.scancode;
    }
}

TEST(PlatformKeys, KeyMessageParameterPacksRepeatScanCodeAndTransition)
{
    EXPECT_EQ(engine::keyMessageParam(SDL_SCANCODE_ESCAPE, false, false), 0x00010001u);
    EXPECT_EQ(engine::keyMessageParam(SDL_SCANCODE_ESCAPE, true, false), 0x40010001u);
    EXPECT_EQ(engine::keyMessageParam(SDL_SCANCODE_ESCAPE, false, true), 0xC0010001u);
    EXPECT_EQ(engine::keyMessageParam(SDL_SCANCODE_RCTRL, false, false), 0x011D0001u);
    EXPECT_EQ(engine::keyMessageParam(SDL_SCANCODE_UNKNOWN, false, false), 0x00000001u);
}
