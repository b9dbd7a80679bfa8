#include "gui/GUIRadioButton.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUIRadioGroup.h"
#include "gui/GUISkin.h"

#include <tinyxml2.h>

namespace
{
const unsigned CentreMiddle = 0x22;
} // namespace

GUIRadioButton::GUIRadioButton(GUIElement* parent) : GUITwoStateButton(parent, "RadioButton") {}

bool GUIRadioButton::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    forEachProperty(element,
                    [this](const Property& p)
                    {
                        if (readElementProperty(p) || readCaption(p, caption_, colour_, size_))
                            return true;
                        if (p.name == "Selected")
                            on_ = toBool(p.value);
                        else if (p.name == "Resource")
                            frames_ = p.value;
                        return true;
                    });

    if (!GUISkin::haveManager())
        return true;
    return loadFrames();
}

void GUIRadioButton::draw(float)
{
    if (hidden_)
        return;
    strip_.draw();
    GUISkin::drawText(caption_, strip_.getScreen(), colour_, size_, CentreMiddle);
}

bool GUIRadioButton::onPress(int x, int y)
{
    if (!takePress(x, y))
        return false;
    // Outside a group a radio button keeps its selection when pressed.
    if (parent_ != nullptr && parent_->getType() == "GUIRadioGroup")
        static_cast<GUIRadioGroup*>(parent_)->select(this);
    postEvent(Pressed);
    pressed_ = true;
    return true;
}

bool GUIRadioButton::onRelease(int, int)
{
    if (!endPress())
        return false;
    // The pressed frame of the present state stays until the next
    // setSelected.
    strip_.showState(frames_, on_, GUIFrameStrip::Pressed);
    postEvent(Released);
    return true;
}

const std::string GUIRadioButton::getType() const
{
    return "GUIRadioButton";
}

bool GUIRadioButton::handleMessage(const GUIMessage& message)
{
    if (GUIElement::handleMessage(message))
        return true;
    if (message.type == IsSelected)
        return on_;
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
