#pragma once
// A single-line text field with a nine-piece frame, a blinking caret and
// optional numeric input clamped to bounds. It takes characters and keys only
// while focused, posts no events, and is read and written by the screens
// through the root's getText and setText.

#include "framework/FloatRect.h"
#include "framework/Vector4.h"
#include "gui/GUIElement.h"

namespace tinyxml2
{
class XMLElement;
}

class GUIEdit : public GUIElement
{
public:
    explicit GUIEdit(GUIElement* parent);

    void update(float elapsedSeconds) override;
    void draw(float elapsedSeconds) override;
    bool onKeyChar(int character) override;
    bool onKeyDown(int virtualKey) override;
    bool onPress(int x, int y) override;
    bool onRelease(int x, int y) override;
    const std::string getType() const override;
    const std::string& getText() const override;
    // Stores the text verbatim, then clamps it.
    void setText(const std::string& text) override;
    // Reads the layout node, then the nine frame sprites.
    virtual bool load(const tinyxml2::XMLElement* element);

    // Numeric fields only: a value outside an active bound becomes that bound.
    void clampValue();

    bool isNumeric() const { return decimal_ || wholeNumber_; }
    int getCaret() const { return caret_; }
    bool isCaretVisible() const { return caretVisible_; }
    float getBlinkTimer() const { return blinkTimer_; }
    const engine::Vector4& getColor() const { return colour_; }
    float getPointSize() const { return size_; }
    const engine::FloatRect& getClickRect() const { return clickRect_; }
    const engine::FloatRect& getTextRect() const { return textRect_; }
    const engine::FloatRect& getFrameSource(int piece) const { return frameSources_[piece]; }
    const engine::FloatRect& getFrameScreen(int piece) const { return frameScreens_[piece]; }

private:
    bool accepts(int character) const;
    void keepCaretInText();

    std::string text_;
    engine::Vector4 colour_ = engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    float size_ = 0.0f;
    engine::FloatRect frameSources_[9];
    engine::FloatRect frameScreens_[9];
    engine::FloatRect clickRect_;
    engine::FloatRect textRect_;
    float minValue_ = 0.0f;
    float maxValue_ = 10000.0f;
    float blinkTimer_ = 0.5f;
    // Counted from the end of the text: 0 is after the last character.
    int caret_ = 0;
    bool showingDefault_ = true;
    bool centred_ = false;
    bool clearDefault_ = false;
    bool decimal_ = false;
    bool wholeNumber_ = false;
    bool hasMin_ = false;
    bool hasMax_ = false;
    bool caretVisible_ = true;
    bool readOnly_ = false;
};
