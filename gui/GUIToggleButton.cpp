#include "gui/GUIToggleButton.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUISkin.h"

#include <tinyxml2.h>

GUIToggleButton::GUIToggleButton(GUIElement* parent) : GUITwoStateButton(parent, "") {}

bool GUIToggleButton::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    forEachProperty(element,
                    [this](const Property& p)
                    {
                        if (readElementProperty(p))
                            return true;
                        if (p.name == "Type")
                            frames_ = p.value;
                        else if (p.name == "Toggled")
                            on_ = toBool(p.value);
                        return true;
                    });
    return finishLoad();
}

void GUIToggleButton::configure(const engine::Vector2& position, const std::string& type, bool enabled,
                                bool toggled)
{
    setPositionX(position.x);
    setPositionY(position.y);
    frames_ = type;
    enabled_ = enabled;
    on_ = toggled;
}

bool GUIToggleButton::finishLoad()
{
    if (frames_.empty())
        return false;
    if (!GUISkin::haveManager())
        return true;
    // A disabled toggle shows frame 0 whatever its state; the state itself
    // is kept.
    return loadFrames();
}

void GUIToggleButton::draw(float)
{
    if (hidden_)
        return;
    strip_.draw();
}

bool GUIToggleButton::onPress(int x, int y)
{
    if (!takePress(x, y))
        return false;
    postEvent(TogglePressed);
    pressed_ = true;
    strip_.showState(frames_, on_, GUIFrameStrip::Pressed);
    return true;
}

bool GUIToggleButton::onRelease(int, int)
{
    if (!endPress())
        return false;
    setToggled(!on_);
    postEvent(ToggleReleased);
    return true;
}

const std::string GUIToggleButton::getType() const
{
    return "GUIToggleButton";
}

bool GUIToggleButton::handleMessage(const GUIMessage& message)
{
    if (GUIElement::handleMessage(message))
        return true;
    if (message.type == IsToggled)
        return on_;
    return false;
}

const std::string& GUIToggleButton::getText() const
{
    return frames_;
}

void GUIToggleButton::setText(const std::string& text)
{
    frames_ = text;
}
