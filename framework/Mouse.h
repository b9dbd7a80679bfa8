#pragma once
// Mouse event kinds as the platform layer hands them to Game::mouseEvent.
// Value 2 is never produced; positions are window client pixels.

namespace engine
{

class Mouse
{
public:
    enum MouseEvent
    {
        MOUSE_PRESS_LEFT_BUTTON = 0,
        MOUSE_RELEASE_LEFT_BUTTON = 1,
        MOUSE_PRESS_MIDDLE_BUTTON = 3,
        MOUSE_RELEASE_MIDDLE_BUTTON = 4,
        MOUSE_PRESS_RIGHT_BUTTON = 5,
        MOUSE_RELEASE_RIGHT_BUTTON = 6,
        MOUSE_MOVE = 7,
        MOUSE_WHEEL = 8
    };

private:
    Mouse() = delete;
};

} // namespace engine
