#pragma once
// A text with a toggle box to its right. The check box owns an inner toggle
// button named after it (Name followed by "Button"), which alone is sensitive
// and posts the events; the text is not. Its own setEnabled is the element
// base's and does not reach the inner toggle.

#include "framework/FloatRect.h"
#include "framework/Vector4.h"
#include "gui/GUIElement.h"

#include <memory>

namespace tinyxml2
{
class XMLElement;
}

class GUIToggleButton;

class GUICheckBox : public GUIElement
{
public:
    explicit GUICheckBox(GUIElement* parent);
    ~GUICheckBox() override;

    bool load(const tinyxml2::XMLElement* element);

    void update(float elapsedSeconds) override;
    void draw(float elapsedSeconds) override;
    bool onKeyChar(int character) override;
    bool onKeyDown(int virtualKey) override;
    bool onPress(int x, int y) override;
    // A press in the middle of the box, as a click on its caption label
    // gives; the release comes as for any press.
    bool pressBox();
    bool onRelease(int x, int y) override;
    const std::string getType() const override;
    bool handleMessage(const GUIMessage& message) override;
    const std::string& getText() const override;
    void setText(const std::string& text) override;

    GUIToggleButton* getToggle() const { return toggle_.get(); }
    const engine::FloatRect& getTextRect() const { return textRect_; }
    const engine::Vector4& getColor() const { return colour_; }
    float getPointSize() const { return size_; }
    bool isCentered() const { return centred_; }

private:
    std::string text_;
    engine::Vector4 colour_ = engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    float size_ = 0.0f;
    std::unique_ptr<GUIToggleButton> toggle_;
    engine::FloatRect textRect_;
    bool centred_ = false;
    bool alignY_ = false;
};
