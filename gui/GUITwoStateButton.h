#pragma once
// What the radio button and the toggle button share: a button over a
// six-frame sprite (normal, pressed, disabled for off, then the same for on)
// whose on/off state changes only while it is enabled, with the click
// sounds of a two-state control. The subclasses decide what a press and a
// release do to the state and which events they post.

#include "framework/FloatRect.h"
#include "gui/GUIElement.h"
#include "gui/GUIFrameStrip.h"

#include <string>

class GUITwoStateButton : public GUIElement
{
public:
    void update(float elapsedSeconds) override;
    void setEnabled(bool enabled) override;

    bool isPressed() const { return pressed_; }
    const engine::FloatRect& getSource() const { return strip_.getSource(); }
    const engine::FloatRect& getScreen() const { return strip_.getScreen(); }

protected:
    GUITwoStateButton(GUIElement* parent, std::string frames);

    // Ignored while disabled: a disabled button keeps its state and frame.
    void setOn(bool on);
    // Looks the sprite up at the element's position and shows the state.
    bool loadFrames();
    // The start of a press both take alike: false when hidden or missed;
    // false with the disabled click while disabled; else the click sound and
    // true (the caller sets pressed_ after its own events).
    bool takePress(int x, int y);
    // The end of a press: false when none was taken, else pressed cleared.
    bool endPress();

    // The sprite's name in the skin.
    std::string frames_;
    GUIFrameStrip strip_{GUIFrameStrip::TwoStateFrames};
    bool pressed_ = false;
    bool on_ = false;
};
