#pragma once
// The per-screen control registry: a map from control name to the element
// that first registered it. Each screen creates its own root, makes it the GUI
// manager's current root before loading its layout and keeps it as long as
// its layer. The map does not own the elements and is not told when they are
// destroyed, so a root may only be used while its layer exists.

#include "gui/GUIMessage.h"

#include <map>
#include <memory>
#include <string>

class GUIElement;

using GUIControlMap = std::map<std::string, GUIElement*>; // values not owning

class GUIRoot
{
public:
    static std::shared_ptr<GUIRoot> create();

    // Builds a message from sender, type and the argc C strings and hands it
    // to the control registered as target; false when none is.
    bool sendMessage(const std::string& sender, const std::string& target, int type, int argc, ...);
    // The target's text, or an empty string when the name is not registered.
    const std::string getText(const std::string& target) const;
    // Nothing when the name is not registered.
    void setText(const std::string& target, const std::string& text);

    GUIElement* find(const std::string& name) const;
    GUIControlMap& getControlMap() { return controls_; }
    const GUIControlMap& getControlMap() const { return controls_; }

private:
    GUIControlMap controls_;
};
