#include "gui/GUIContainer.h"

#include "gui/GUIControlFactory.h"

#include <tinyxml2.h>

GUIContainer::GUIContainer(GUIElement* parent) : GUIElement(parent) {}

GUIContainer::~GUIContainer()
{
    // Children go in list order, first to last, as the layout created them.
    for (auto& child : children_)
        child.reset();
}

void GUIContainer::update(float elapsedSeconds)
{
    for (auto& child : children_)
        child->update(elapsedSeconds);
}

GUIElement* GUIContainer::getChild(size_t index) const
{
    return index < children_.size() ? children_[index].get() : nullptr;
}

void GUIContainer::addChild(std::unique_ptr<GUIElement> child)
{
    if (child)
        children_.push_back(std::move(child));
}

void GUIContainer::drawChildren(float elapsedSeconds)
{
    for (auto& child : children_)
        child->draw(elapsedSeconds);
}

bool GUIContainer::focusWalk(int x, int y)
{
    bool accepted = false;
    for (auto& child : children_)
    {
        if (!accepted && child->onPress(x, y))
        {
            child->setFocus(true);
            accepted = true;
        }
        else
        {
            child->setFocus(false);
        }
    }
    return accepted;
}

bool GUIContainer::releaseAll(int x, int y)
{
    bool taken = false;
    for (auto& child : children_)
    {
        if (child->onRelease(x, y))
            taken = true;
    }
    return taken;
}

bool GUIContainer::releaseFirst(int x, int y)
{
    for (auto& child : children_)
    {
        if (child->onRelease(x, y))
            return true;
    }
    return false;
}

bool GUIContainer::keyCharFirst(int character)
{
    for (auto& child : children_)
    {
        if (child->onKeyChar(character))
            return true;
    }
    return false;
}

bool GUIContainer::keyDownFirst(int virtualKey)
{
    for (auto& child : children_)
    {
        if (child->onKeyDown(virtualKey))
            return true;
    }
    return false;
}

void GUIContainer::setChildrenEnabled(bool enabled)
{
    for (auto& child : children_)
        child->setEnabled(enabled);
}

void GUIContainer::clearChildrenFocus()
{
    for (auto& child : children_)
        child->setFocus(false);
}

bool GUIContainer::loadChildControl(const tinyxml2::XMLElement* element)
{
    if (element == nullptr)
        return false;
    std::unique_ptr<GUIElement> control = createControl(element->Name(), element, this);
    if (!control)
        return false;
    addChild(std::move(control));
    return true;
}
