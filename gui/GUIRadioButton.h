#pragma once
// A selectable button over a six-frame sprite with a centred caption. Inside a
// radio group a press selects it and deselects its siblings; outside one it
// keeps its selection. It posts Pressed and Released like a push button.

#include "framework/Vector4.h"
#include "gui/GUITwoStateButton.h"

namespace tinyxml2
{
class XMLElement;
}

class GUIRadioButton : public GUITwoStateButton
{
public:
    explicit GUIRadioButton(GUIElement* parent);

    bool load(const tinyxml2::XMLElement* element);

    void draw(float elapsedSeconds) override;
    bool onPress(int x, int y) override;
    bool onRelease(int x, int y) override;
    const std::string getType() const override;
    bool handleMessage(const GUIMessage& message) override;
    // The element name; setText renames without touching the registry.
    const std::string& getText() const override;
    void setText(const std::string& text) override;

    // Ignored while disabled.
    void setSelected(bool selected) { setOn(selected); }
    bool isSelected() const { return on_; }
    const std::string& getCaption() const { return caption_; }
    const std::string& getResource() const { return frames_; }

private:
    std::string caption_;
    engine::Vector4 colour_ = engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    float size_ = 16.0f;
};
