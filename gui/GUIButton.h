#pragma once
// The push button: a three-frame sprite from the buttons atlas (normal,
// pressed, disabled) with a centred caption. It posts Pressed when an accepted
// press lands inside its frame and Released at the next release wherever the
// pointer is. Its size comes from the skin, not from the layout.

#include "framework/FloatRect.h"
#include "framework/Vector4.h"
#include "gui/GUIElement.h"
#include "gui/GUIFrameStrip.h"

namespace tinyxml2
{
class XMLElement;
}

class GUIButton : public GUIElement
{
public:
    explicit GUIButton(GUIElement* parent);

    // Reads the button's properties, then looks its resource up.
    bool load(const tinyxml2::XMLElement* element);

    void update(float elapsedSeconds) override;
    void draw(float elapsedSeconds) override;
    bool onPress(int x, int y) override;
    bool onRelease(int x, int y) override;
    const std::string getType() const override;
    void setEnabled(bool enabled) override;
    // The element name; setText renames without touching the registry.
    const std::string& getText() const override;
    void setText(const std::string& text) override;

    const std::string& getCaption() const { return caption_; }
    const std::string& getResource() const { return resource_; }
    const engine::Vector4& getColor() const { return colour_; }
    float getPointSize() const { return size_; }
    bool isPressed() const { return pressed_; }
    // Where the button is drawn and takes clicks (a frame of its skin at
    // its position); its bounds hold the position only.
    const engine::FloatRect& getScreenRect() const { return strip_.getScreen(); }
    const engine::FloatRect& getSource() const { return strip_.getSource(); }
    const engine::FloatRect& getScreen() const { return strip_.getScreen(); }

private:
    std::string caption_;
    std::string resource_ = "Button";
    engine::Vector4 colour_ = engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    float size_ = 16.0f;
    bool alignX_ = false;
    bool alignY_ = false;
    bool pressed_ = false;
    GUIFrameStrip strip_{GUIFrameStrip::ButtonFrames};
};
