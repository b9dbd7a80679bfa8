#include "gui/GUITwoStateButton.h"

#include <utility>

GUITwoStateButton::GUITwoStateButton(GUIElement* parent, std::string frames)
    : GUIElement(parent), frames_(std::move(frames))
{
}

void GUITwoStateButton::update(float) {}

void GUITwoStateButton::setEnabled(bool enabled)
{
    enabled_ = enabled;
    strip_.showState(frames_, on_, enabled ? GUIFrameStrip::Normal : GUIFrameStrip::Disabled);
}

void GUITwoStateButton::setOn(bool on)
{
    if (!enabled_)
        return;
    on_ = on;
    strip_.showState(frames_, on_, GUIFrameStrip::Normal);
}

bool GUITwoStateButton::loadFrames()
{
    if (!strip_.load(frames_, bounds_.x, bounds_.y))
        return false;
    setOn(on_);
    return true;
}

bool GUITwoStateButton::takePress(int x, int y)
{
    if (hidden_ || !strip_.contains(x, y))
        return false;
    if (!enabled_)
    {
        playSound("DisabledClickSound");
        return false;
    }
    playSound("RadioClickSound");
    return true;
}

bool GUITwoStateButton::endPress()
{
    if (!pressed_)
        return false;
    pressed_ = false;
    return true;
}
