#include "gui/GUIToggleButton.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUISkin.h"

#include <tinyxml2.h>

GUIToggleButton::GUIToggleButton(GUIElement* parent) : GUIElement(parent) {}

bool GUIToggleButton::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    forEachProperty(element,
                    [this](const Property& p)
                    {
                        if (readElementProperty(p))
                            return true;
                        if (p.name == "Type")
                            type_ = p.value;
                        else if (p.name == "Toggled")
                            toggled_ = toBool(p.value);
                        return true;
                    });
    return finishLoad();
}

void GUIToggleButton::configure(const engine::Vector2& position, const std::string& type, bool enabled,
                                bool toggled)
{
    setPositionX(position.x);
    setPositionY(position.y);
    type_ = type;
    enabled_ = enabled;
    toggled_ = toggled;
}

bool GUIToggleButton::finishLoad()
{
    if (type_.empty())
        return false;
    if (!GUISkin::haveManager())
        return true;
    if (!strip_.load(type_, bounds_.x, bounds_.y))
        return false;
    // Ignored while disabled, so a disabled toggle shows frame 0 whatever
    // its state; the state itself is kept.
    setToggled(toggled_);
    return true;
}

void GUIToggleButton::setToggled(bool toggled)
{
    if (!enabled_)
        return;
    toggled_ = toggled;
    strip_.showState(type_, toggled_, GUIFrameStrip::Normal);
}

void GUIToggleButton::update(float) {}

void GUIToggleButton::draw(float)
{
    if (hidden_)
        return;
    strip_.draw();
}

bool GUIToggleButton::onPress(int x, int y)
{
    if (hidden_ || !strip_.contains(x, y))
        return false;
    if (!enabled_)
    {
        playSound("DisabledClickSound");
        return false;
    }
    playSound("RadioClickSound");
    postEvent(TogglePressed);
    pressed_ = true;
    strip_.showState(type_, toggled_, GUIFrameStrip::Pressed);
    return true;
}

bool GUIToggleButton::onRelease(int, int)
{
    if (!pressed_)
        return false;
    pressed_ = false;
    setToggled(!toggled_);
    postEvent(ToggleReleased);
    return true;
}

const std::string GUIToggleButton::getType() const
{
    return "GUIToggleButton";
}

void GUIToggleButton::setEnabled(bool enabled)
{
    enabled_ = enabled;
    strip_.showState(type_, toggled_, enabled ? GUIFrameStrip::Normal : GUIFrameStrip::Disabled);
}

bool GUIToggleButton::handleMessage(const GUIMessage& message)
{
    if (GUIElement::handleMessage(message))
        return true;
    if (message.type == IsToggled)
        return toggled_;
    return false;
}

const std::string& GUIToggleButton::getText() const
{
    return type_;
}

void GUIToggleButton::setText(const std::string& text)
{
    type_ = text;
}
