#pragma once
// A framed container: a nine-piece frame from the dialog atlas stretched to
// its size, with its own controls inside, which it hides, shows and enables
// as a group. The frame is laid out once after loading and never follows a
// later move or resize.

#include "framework/FloatRect.h"
#include "gui/GUIContainer.h"

class GUIDialog : public GUIContainer
{
public:
    explicit GUIDialog(GUIElement* parent);

    bool load(const tinyxml2::XMLElement* element);

    void draw(float elapsedSeconds) override;
    bool onKeyChar(int character) override;
    bool onKeyDown(int virtualKey) override;
    bool onPress(int x, int y) override;
    bool onRelease(int x, int y) override;
    const std::string getType() const override;
    void setEnabled(bool enabled) override;
    void setFocus(bool focused) override;

    const engine::FloatRect& getFrameSource(int piece) const { return frameSources_[piece]; }
    const engine::FloatRect& getFrameScreen(int piece) const { return frameScreens_[piece]; }

private:
    engine::FloatRect frameSources_[9];
    engine::FloatRect frameScreens_[9];
};
