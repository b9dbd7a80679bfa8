#include "gui/GUIRoot.h"

#include "gui/GUIElement.h"

#include <cstdarg>

std::shared_ptr<GUIRoot> GUIRoot::create()
{
    return std::make_shared<GUIRoot>();
}

GUIElement* GUIRoot::find(const std::string& name) const
{
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

bool GUIRoot::sendMessage(const std::string& sender, const std::string& target, int type, int argc, ...)
{
    GUIElement* element = find(target);
    if (element == nullptr)
        return false;

    va_list args;
    va_start(args, argc);
    GUIMessage message = makeGUIMessage(sender, type, argc, args);
    va_end(args);
    return element->handleMessage(message);
}

const std::string GUIRoot::getText(const std::string& target) const
{
    GUIElement* element = find(target);
    return element == nullptr ? std::string() : element->getText();
}

void GUIRoot::setText(const std::string& target, const std::string& text)
{
    if (GUIElement* element = find(target))
        element->setText(text);
}
