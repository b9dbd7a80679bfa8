#include "gui/GUIRadioGroup.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUIRadioButton.h"

#include <tinyxml2.h>

GUIRadioGroup::GUIRadioGroup(GUIElement* parent) : GUIContainer(parent)
{
    // The group has no position of its own: its controls are placed from the
    // parent's absolute position.
    if (parent != nullptr)
    {
        position_ = engine::Vector2(parent->getBounds().x, parent->getBounds().y);
        bounds_.x = parent->getBounds().x;
        bounds_.y = parent->getBounds().y;
    }
}

bool GUIRadioGroup::load(const tinyxml2::XMLElement* element)
{
    using GUILayoutValues::Property;
    return GUILayoutValues::forEachProperty(element,
                                            [this](const Property& p)
                                            {
                                                if (p.name == "Name")
                                                {
                                                    setName(p.value);
                                                    return true;
                                                }
                                                return loadChildControl(p.element);
                                            });
}

void GUIRadioGroup::draw(float elapsedSeconds)
{
    if (hidden_)
        return;
    drawChildren(elapsedSeconds);
}

bool GUIRadioGroup::onKeyChar(int character)
{
    return !hidden_ && keyCharFirst(character);
}

bool GUIRadioGroup::onKeyDown(int virtualKey)
{
    return !hidden_ && keyDownFirst(virtualKey);
}

bool GUIRadioGroup::onPress(int x, int y)
{
    return !hidden_ && focusWalk(x, y);
}

bool GUIRadioGroup::onRelease(int x, int y)
{
    return !hidden_ && releaseAll(x, y);
}

const std::string GUIRadioGroup::getType() const
{
    return "GUIRadioGroup";
}

void GUIRadioGroup::setEnabled(bool enabled)
{
    enabled_ = enabled;
    setChildrenEnabled(enabled);
}

void GUIRadioGroup::setFocus(bool focused)
{
    focused_ = focused;
    if (!focused)
        clearChildrenFocus();
}

void GUIRadioGroup::select(GUIRadioButton* button)
{
    for (auto& child : children_)
    {
        if (child->getType() == "GUIRadioButton")
            static_cast<GUIRadioButton*>(child.get())->setSelected(child.get() == button);
    }
}
