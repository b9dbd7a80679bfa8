#include "gui/GUICheckBox.h"

#include "gui/GUIFrameStrip.h"
#include "gui/GUILayoutValues.h"
#include "gui/GUISkin.h"
#include "gui/GUIToggleButton.h"

#include <tinyxml2.h>

namespace
{
// Units between the end of the text and the box.
const float TextGap = 10.0f;
const unsigned CentreMiddle = 0x22;
const unsigned LeftMiddle = 0x20;
} // namespace

GUICheckBox::GUICheckBox(GUIElement* parent) : GUIElement(parent) {}

GUICheckBox::~GUICheckBox() = default;

bool GUICheckBox::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    bool checked = false;
    forEachProperty(element,
                    [this, &checked](const Property& p)
                    {
                        // A check box's X and Y are whole units, unlike the other controls'.
                        if (p.name == "X")
                            setPositionX(static_cast<float>(toInt(p.value)));
                        else if (p.name == "Y")
                            setPositionY(static_cast<float>(toInt(p.value)));
                        else if (readElementProperty(p) || readCaption(p, text_, colour_, size_))
                            return true;
                        else if (p.name == "AlignX")
                            centred_ = p.value == "Center";
                        else if (p.name == "AlignY")
                            alignY_ = true;
                        else if (p.name == "Checked")
                            checked = toBool(p.value);
                        return true;
                    });

    float frameWidth = 0.0f;
    float frameHeight = 0.0f;
    if (GUISkin::haveManager())
    {
        // The inner toggle's frame size places the text and the box.
        GUIFrameStrip box(GUIFrameStrip::TwoStateFrames);
        if (!box.load("ToggleButton", 0.0f, 0.0f))
            return false;
        frameWidth = box.getSource().width;
        frameHeight = box.getSource().height;
    }

    const float textWidth = GUISkin::textWidth(size_, text_);
    float textX = bounds_.x;
    float toggleOffsetX = position_.x + textWidth + TextGap + frameWidth / 2.0f;
    if (centred_)
    {
        const float parentX = parent_ != nullptr ? parent_->getBounds().x : 0.0f;
        const float parentWidth = parent_ != nullptr ? parent_->getBounds().width : 0.0f;
        bounds_.x = parentX;
        const float c = (parentWidth - (textWidth + TextGap + frameWidth)) / 2.0f;
        textX = parentX + c;
        toggleOffsetX = c + textWidth + TextGap + frameWidth / 2.0f;
    }
    textRect_ = engine::FloatRect(textX, bounds_.y - frameHeight / 2.0f, textWidth, frameHeight);

    toggle_ = std::make_unique<GUIToggleButton>(this);
    toggle_->setName(name_ + "Button");
    toggle_->configure(engine::Vector2(toggleOffsetX, -frameHeight / 2.0f), "ToggleButton", enabled_,
                       checked);
    if (!toggle_->finishLoad())
    {
        toggle_.reset();
        return false;
    }
    return true;
}

void GUICheckBox::update(float elapsedSeconds)
{
    if (toggle_)
        toggle_->update(elapsedSeconds);
}

void GUICheckBox::draw(float elapsedSeconds)
{
    if (hidden_)
        return;
    GUISkin::drawText(text_, textRect_, colour_, size_, centred_ ? CentreMiddle : LeftMiddle);
    if (toggle_)
        toggle_->draw(elapsedSeconds);
}

bool GUICheckBox::onKeyChar(int character)
{
    return toggle_ && toggle_->onKeyChar(character);
}

bool GUICheckBox::onKeyDown(int)
{
    return false;
}

bool GUICheckBox::onPress(int x, int y)
{
    if (hidden_ || !toggle_)
        return false;
    const bool accepted = toggle_->onPress(x, y);
    toggle_->setFocus(accepted);
    return accepted;
}

bool GUICheckBox::pressBox()
{
    if (hidden_ || !toggle_)
        return false;
    const engine::FloatRect& box = toggle_->getScreen();
    return onPress(static_cast<int>(box.x + box.width / 2.0f), static_cast<int>(box.y + box.height / 2.0f));
}

bool GUICheckBox::onRelease(int x, int y)
{
    if (hidden_ || !toggle_)
        return false;
    return toggle_->onRelease(x, y);
}

const std::string GUICheckBox::getType() const
{
    return "GUICheckBox";
}

bool GUICheckBox::handleMessage(const GUIMessage& message)
{
    if (GUIElement::handleMessage(message))
        return true;
    if (!toggle_)
        return false;
    switch (message.type)
    {
    case IsChecked:
        return toggle_->isToggled();
    case Check:
        toggle_->setToggled(true);
        return true;
    case Uncheck:
        toggle_->setToggled(false);
        return true;
    default:
        return false;
    }
}

const std::string& GUICheckBox::getText() const
{
    return text_;
}

void GUICheckBox::setText(const std::string& text)
{
    text_ = text;
}
