#pragma once
// The record that carries a message to a control (through GUIRoot::sendMessage)
// or an event from a control to the screens (through GUIMessageQueue). Plain
// data, copied by value wherever it goes.

#include <cstdarg>
#include <string>
#include <vector>

enum GUIMessageType
{
    Enable = 0,
    Disable = 1,
    IsEnabled = 2,
    FocusOn = 3,
    FocusOff = 4,
    HasFocus = 5,
    IsSelected = 6,
    Show = 7,
    Hide = 8,
    SetAlpha = 9,
    Pressed = 10,
    Released = 11,
    TogglePressed = 12,
    ToggleReleased = 13,
    IsToggled = 14,
    IsChecked = 15,
    Check = 16,
    Uncheck = 17
};

struct GUIMessage
{
    // For sendMessage the caller's name ("App" from the screens); for events
    // the name the posting control had at the moment it posted.
    std::string sender;
    int type = 0;
    std::vector<std::string> args;
};

// The record for (sender, type, the argc C strings of args in order), as the
// variadic senders and posters take them. Null strings become empty
// arguments rather than being read.
GUIMessage makeGUIMessage(const std::string& sender, int type, int argc, va_list args);
