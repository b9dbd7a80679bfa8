#include "gui/GUIButton.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUISkin.h"

#include <tinyxml2.h>

namespace
{
const unsigned CentreMiddle = 0x22;
} // namespace

GUIButton::GUIButton(GUIElement* parent) : GUIElement(parent) {}

bool GUIButton::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    forEachProperty(element,
                    [this](const Property& p)
                    {
                        if (readElementProperty(p) || readCaption(p, caption_, colour_, size_))
                            return true;
                        if (p.name == "AlignX")
                            alignX_ = true;
                        else if (p.name == "AlignY")
                            alignY_ = true;
                        else if (p.name == "Resource")
                            resource_ = p.value;
                        return true;
                    });

    // Without a manager nothing can be drawn, so there is nothing to size.
    if (!GUISkin::haveManager())
        return true;
    return strip_.load(resource_, bounds_.x, bounds_.y);
}

void GUIButton::update(float) {}

void GUIButton::draw(float)
{
    if (hidden_)
        return;
    strip_.draw();
    GUISkin::drawText(caption_, strip_.getScreen(), colour_, size_, CentreMiddle);
}

bool GUIButton::onPress(int x, int y)
{
    if (hidden_ || !strip_.contains(x, y))
        return false;
    if (!enabled_)
    {
        playSound("DisabledClickSound");
        return false;
    }
    playSound("ClickSound");
    strip_.showFrame(resource_, 1);
    postEvent(Pressed);
    pressed_ = true;
    return true;
}

bool GUIButton::onRelease(int, int)
{
    // Where the pointer is does not matter: a press that slides off the
    // button still completes as its release.
    if (!pressed_)
        return false;
    pressed_ = false;
    strip_.showFrame(resource_, 0);
    postEvent(Released);
    return true;
}

const std::string GUIButton::getType() const
{
    return "GUIButton";
}

void GUIButton::setEnabled(bool enabled)
{
    enabled_ = enabled;
    strip_.showFrame(resource_, enabled ? 0 : 2);
}

const std::string& GUIButton::getText() const
{
    return name_;
}

void GUIButton::setText(const std::string& text)
{
    name_ = text;
}
