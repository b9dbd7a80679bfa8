#include "gui/GUIElement.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUIManager.h"
#include "gui/GUIMessageQueue.h"
#include "gui/GUIRoot.h"
#include "gui/GUISoundManager.h"

#include <iterator>

GUIElement::GUIElement(GUIElement* parent) : parent_(parent) {}

GUIElement::~GUIElement()
{
    // Every entry that still points here goes, whatever its key (a button's
    // setText renames it without touching the registry).
    if (std::shared_ptr<GUIRoot> root = registeredIn_.lock())
    {
        GUIControlMap& map = root->getControlMap();
        for (auto it = map.begin(); it != map.end();)
            it = it->second == this ? map.erase(it) : std::next(it);
    }
}

bool GUIElement::onKeyChar(int)
{
    return false;
}

bool GUIElement::onKeyDown(int)
{
    return false;
}

bool GUIElement::onPress(int, int)
{
    return false;
}

bool GUIElement::onRelease(int, int)
{
    return false;
}

void GUIElement::setHidden(bool hidden)
{
    hidden_ = hidden;
}

bool GUIElement::isEnabled() const
{
    return enabled_;
}

void GUIElement::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled)
        playSound("DisableSound");
}

void GUIElement::setFocus(bool focused)
{
    focused_ = focused;
}

bool GUIElement::handleMessage(const GUIMessage& message)
{
    switch (message.type)
    {
    case Enable:
        setEnabled(true);
        return true;
    case Disable:
        setEnabled(false);
        return true;
    case IsEnabled:
        return isEnabled();
    case FocusOn:
        setFocus(true);
        return true;
    case FocusOff:
        setFocus(false);
        return true;
    case HasFocus:
        return focused_;
    case Show:
        setHidden(false);
        return false;
    case Hide:
        setHidden(true);
        return false;
    case SetAlpha:
        if (!message.args.empty())
            alpha_ = GUILayoutValues::toFloat(message.args[0]);
        return false;
    default:
        return false;
    }
}

const std::string& GUIElement::getText() const
{
    return emptyString();
}

void GUIElement::setText(const std::string&) {}

void GUIElement::setName(const std::string& name)
{
    std::shared_ptr<GUIManager> manager = getGUIManager();
    if (manager)
    {
        std::shared_ptr<GUIRoot> root = manager->getCurrentRoot();
        // A manager without a current root is a screen that forgot to set
        // one; the name is still kept so events carry it.
        if (root)
        {
            GUIControlMap& map = root->getControlMap();
            if (!name_.empty())
                map.erase(name_);
            map.emplace(name, this);
            registeredIn_ = root;
        }
    }
    name_ = name;
}

void GUIElement::setPositionX(float x)
{
    position_.x = x;
    bounds_.x = parent_ != nullptr ? parent_->bounds_.x + x : x;
}

void GUIElement::setPositionY(float y)
{
    position_.y = y;
    bounds_.y = parent_ != nullptr ? parent_->bounds_.y + y : y;
}

bool GUIElement::readElementProperty(const GUILayoutValues::Property& property)
{
    using namespace GUILayoutValues;
    if (property.name == "X")
        setPositionX(toFloat(property.value));
    else if (property.name == "Y")
        setPositionY(toFloat(property.value));
    else if (property.name == "Name")
        setName(property.value);
    else if (property.name == "Enabled")
        enabled_ = toBool(property.value);
    else
        return false;
    return true;
}

const std::string& GUIElement::emptyString()
{
    static const std::string empty;
    return empty;
}

void GUIElement::playSound(const char* soundName)
{
    std::shared_ptr<GUIManager> manager = getGUIManager();
    if (manager && manager->getSoundManager())
        manager->getSoundManager()->play(soundName);
}

void GUIElement::postEvent(int type) const
{
    std::shared_ptr<GUIManager> manager = getGUIManager();
    if (manager && manager->getMessageQueue())
        manager->getMessageQueue()->post(name_, type, 0);
}
