#pragma once
// One string with an optional drop shadow. A label has no size: its bounds
// x, y are the text's anchor, read as centre or middle when the layout asks
// for it. Screens change its text through the root. A label takes no input,
// except one whose For names a check box beside it in the same container:
// it is that box's caption, and a click on its text is a click on the box.

#include "framework/FloatRect.h"
#include "framework/Vector4.h"
#include "gui/GUIElement.h"

namespace tinyxml2
{
class XMLElement;
}

class GUILabel : public GUIElement
{
public:
    explicit GUILabel(GUIElement* parent);

    bool load(const tinyxml2::XMLElement* element);

    void update(float elapsedSeconds) override;
    void draw(float elapsedSeconds) override;
    const std::string getType() const override;
    const std::string& getText() const override;
    // Translated when the layout set TranslateInput, verbatim otherwise.
    void setText(const std::string& text) override;
    bool onPress(int x, int y) override;
    bool onRelease(int x, int y) override;

    // Where the text lies (reference units), for the caption click.
    engine::FloatRect textRect() const;

    // One text draw: where, in which colour, with which alignment flags.
    struct TextDraw
    {
        float x = 0.0f;
        float y = 0.0f;
        engine::Vector4 colour;
        int flags = 0;
    };
    // The draws the label makes, shadow first; at most two.
    int planDraws(TextDraw out[2]) const;

    // Stands the text's anchor at an absolute x (reference units): a screen
    // lines its columns up with what lies under them.
    void setAnchorX(float x);
    // Screens colour and size a text by what it says (a false start in
    // red, a word smaller than a time).
    void setColor(const engine::Vector4& colour) { colour_ = colour; }
    void setPointSize(float size) { size_ = size; }

    const engine::Vector4& getColor() const { return colour_; }
    const engine::Vector4& getShadowColor() const { return shadowColour_; }
    float getPointSize() const { return size_; }
    int getShadowOffset() const { return shadowOffset_; }
    bool hasShadow() const { return shadow_; }

private:
    std::string text_;
    std::string for_;
    engine::Vector4 colour_ = engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    engine::Vector4 shadowColour_ = engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    float size_ = 0.0f;
    int shadowOffset_ = 2;
    bool translateInput_ = false;
    bool centreX_ = false;
    bool centreY_ = false;
    bool shadow_ = false;
    bool pressed_ = false;
};
