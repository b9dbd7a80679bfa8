#pragma once
// A container that makes the radio buttons among its direct children
// exclusive. It has no position of its own: it sits at its parent's absolute
// position, and its children receive reference units unchanged.

#include "gui/GUIContainer.h"

class GUIRadioButton;

class GUIRadioGroup : public GUIContainer
{
public:
    explicit GUIRadioGroup(GUIElement* parent);

    bool load(const tinyxml2::XMLElement* element);

    void draw(float elapsedSeconds) override;
    bool onKeyChar(int character) override;
    bool onKeyDown(int virtualKey) override;
    bool onPress(int x, int y) override;
    bool onRelease(int x, int y) override;
    const std::string getType() const override;
    void setEnabled(bool enabled) override;
    void setFocus(bool focused) override;

    // Every direct radio button child is selected exactly when it is button
    // (each one's own enabled rule applies).
    void select(GUIRadioButton* button);
};
