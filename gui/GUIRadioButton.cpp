#include "gui/GUIRadioButton.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUIRadioGroup.h"
#include "gui/GUISkin.h"

#include <tinyxml2.h>

namespace
{
const unsigned CentreMiddle = 0x22;
} // namespace

GUIRadioButton::GUIRadioButton(GUIElement* parent) : GUIElement(parent) {}

bool GUIRadioButton::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    forEachProperty(element,
                    [this](const Property& p)
                    {
                        if (readElementProperty(p) || readCaption(p, caption_, colour_, size_))
                            return true;
                        if (p.name == "Selected")
                            selected_ = toBool(p.value);
                        else if (p.name == "Resource")
                            resource_ = p.value;
                        return true;
                    });

    if (!GUISkin::haveManager())
        return true;
    if (!strip_.load(resource_, bounds_.x, bounds_.y))
        return false;
    setSelected(selected_);
    return true;
}

void GUIRadioButton::setSelected(bool selected)
{
    if (!enabled_)
        return;
    selected_ = selected;
    strip_.showState(resource_, selected_, GUIFrameStrip::Normal);
}

void GUIRadioButton::update(float) {}

void GUIRadioButton::draw(float)
{
    if (hidden_)
        return;
    strip_.draw();
    GUISkin::drawText(caption_, strip_.getScreen(), colour_, size_, CentreMiddle);
}

bool GUIRadioButton::onPress(int x, int y)
{
    if (hidden_ || !strip_.contains(x, y))
        return false;
    if (!enabled_)
    {
        playSound("DisabledClickSound");
        return false;
    }
    playSound("RadioClickSound");
    // Outside a group a radio button keeps its selection when pressed.
    if (parent_ != nullptr && parent_->getType() == "GUIRadioGroup")
        static_cast<GUIRadioGroup*>(parent_)->select(this);
    postEvent(Pressed);
    pressed_ = true;
    return true;
}

bool GUIRadioButton::onRelease(int, int)
{
    if (!pressed_)
        return false;
    pressed_ = false;
    // The pressed frame of the present state stays until the next
    // setSelected.
    strip_.showState(resource_, selected_, GUIFrameStrip::Pressed);
    postEvent(Released);
    return true;
}

const std::string GUIRadioButton::getType() const
{
    return "GUIRadioButton";
}

void GUIRadioButton::setEnabled(bool enabled)
{
    enabled_ = enabled;
    strip_.showState(resource_, selected_, enabled ? GUIFrameStrip::Normal : GUIFrameStrip::Disabled);
}

bool GUIRadioButton::handleMessage(const GUIMessage& message)
{
    if (GUIElement::handleMessage(message))
        return true;
    if (message.type == IsSelected)
        return selected_;
    return false;
}

const std::string& GUIRadioButton::getText() const
{
    return name_;
}

void GUIRadioButton::setText(const std::string& text)
{
    name_ = text;
}
