#pragma once
// Touch event kinds. On this platform touches come only from the left mouse
// button, always with contact index 0.

namespace engine
{

class Touch
{
public:
    enum TouchEvent
    {
        TOUCH_PRESS = 0,
        TOUCH_RELEASE = 1,
        TOUCH_MOVE = 2
    };

private:
    Touch() = delete;
};

} // namespace engine
