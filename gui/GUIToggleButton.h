#pragma once
// A two-state button over a six-frame sprite (normal, pressed, disabled for
// off, then the same for on). A release after an accepted press flips the
// state and posts ToggleReleased; the state changes only while enabled. The
// check box owns one as its sensitive part.

#include "gui/GUITwoStateButton.h"

namespace tinyxml2
{
class XMLElement;
}

class GUIToggleButton : public GUITwoStateButton
{
public:
    explicit GUIToggleButton(GUIElement* parent);

    bool load(const tinyxml2::XMLElement* element);
    // The check box builds its inner toggle without a layout node: these set
    // what the node would, then finishLoad looks the sprite up.
    void configure(const engine::Vector2& position, const std::string& type, bool enabled, bool toggled);
    bool finishLoad();

    void draw(float elapsedSeconds) override;
    bool onPress(int x, int y) override;
    bool onRelease(int x, int y) override;
    const std::string getType() const override;
    bool handleMessage(const GUIMessage& message) override;
    // The sprite name.
    const std::string& getText() const override;
    void setText(const std::string& text) override;

    // Ignored while disabled.
    void setToggled(bool toggled) { setOn(toggled); }
    bool isToggled() const { return on_; }
    const std::string& getSpriteType() const { return frames_; }
    float getFullWidth() const { return strip_.getFullWidth(); }
};
