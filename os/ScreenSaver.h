#pragma once
// The desktop's screen-saver switch, which the drill turns off while it runs
// so a long wait between rounds never blanks the projection. On failure the
// calls report a system error code (never 0) for the caller's message.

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
