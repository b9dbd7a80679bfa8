#pragma once
// Abstract base of every GUI element. An element is owned by its container
// (a layer, dialog or radio group); its parent pointer is a back pointer and
// does not own. Positions are reference units of the 1280 x 720 frame; the
// absolute position in bounds is fixed when the layout reads X or Y and is not
// kept in step with the parent afterwards. The base does not draw and takes no
// input; it answers the messages every element understands.

#include "framework/FloatRect.h"
#include "framework/Vector2.h"
#include "gui/GUIMessage.h"

#include <memory>
#include <string>

class GUIRoot;

namespace GUILayoutValues
{
struct Property;
}

class GUIElement
{
public:
    explicit GUIElement(GUIElement* parent);
    GUIElement(const GUIElement&) = delete;
    GUIElement& operator=(const GUIElement&) = delete;

    // Declared in the element model's slot order, destructor first; every
    // control class overrides from this list only.
    virtual ~GUIElement();
    virtual void update(float elapsedSeconds) = 0;
    virtual void draw(float elapsedSeconds) = 0;
    virtual bool onKeyChar(int character);
    virtual bool onKeyDown(int virtualKey);
    virtual bool onPress(int x, int y);
    virtual bool onRelease(int x, int y);
    virtual const std::string getType() const = 0;
    virtual void setHidden(bool hidden);
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);
    virtual void setFocus(bool focused);
    virtual bool handleMessage(const GUIMessage& message);
    virtual const std::string& getText() const;
    virtual void setText(const std::string& text);

    // Renames the element and moves its registry entry in the GUI manager's
    // current root; the first element registered under a name keeps it.
    void setName(const std::string& name);

    const std::string& getName() const { return name_; }
    GUIElement* getParent() const { return parent_; }
    const engine::Vector2& getPosition() const { return position_; }
    const engine::FloatRect& getBounds() const { return bounds_; }
    bool isHidden() const { return hidden_; }
    bool isFocused() const { return focused_; }
    float getAlpha() const { return alpha_; }

protected:
    // Layout reading: X and Y fix the absolute position at once from the
    // parent's absolute position at this moment.
    void setPositionX(float x);
    void setPositionY(float y);
    // The layout keys every control reads alike: X and Y as above, Name
    // (registered) and Enabled. True when the property was one of them; a
    // control that reads one of these its own way checks it first.
    bool readElementProperty(const GUILayoutValues::Property& property);

    // The one shared empty text of elements that have none.
    static const std::string& emptyString();

    // Plays a named GUI sound through the GUI manager; silent without one.
    static void playSound(const char* soundName);
    // Posts an event under this element's present name; nothing without a
    // GUI manager.
    void postEvent(int type) const;

    std::string name_;
    GUIElement* parent_ = nullptr; // not owning
    engine::Vector2 position_;
    engine::FloatRect bounds_;
    float alpha_ = 1.0f;
    bool hidden_ = false;
    bool enabled_ = false;
    bool focused_ = false;

private:
    // The root this element registered its name in, so that destruction
    // can take the element's entries out again and no root is left holding
    // a pointer to a destroyed control.
    std::weak_ptr<GUIRoot> registeredIn_;
};
