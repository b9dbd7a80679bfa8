#include "gui/GUIToggleButton.h"

#include "gui/GUIGraphic.h"
#include "gui/GUILayoutValues.h"
#include "gui/GUISkin.h"

#include <tinyxml2.h>

namespace
{
const int FrameCount = 6;
} // namespace

GUIToggleButton::GUIToggleButton(GUIElement* parent) : GUIElement(parent) {}

bool GUIToggleButton::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    forEachProperty(element, [this](const Property& p) {
        if (p.name == "X")
            setPositionX(toFloat(p.value));
        else if (p.name == "Y")
            setPositionY(toFloat(p.value));
        else if (p.name == "Name")
            setName(p.value);
        else if (p.name == "Type")
            type_ = p.value;
        else if (p.name == "Enabled")
            enabled_ = toBool(p.value);
        else if (p.name == "Toggled")
            toggled_ = toBool(p.value);
        return true;
    });
    return finishLoad();
}

void GUIToggleButton::configure(const engine::Vector2& position, const std::string& type, bool enabled, bool toggled)
{
    setPositionX(position.x);
    setPositionY(position.y);
    type_ = type;
    enabled_ = enabled;
    toggled_ = toggled;
}

bool GUIToggleButton::finishLoad()
{
    if (type_.empty())
        return false;
    if (!GUISkin::haveManager())
        return true;
    std::shared_ptr<GUIGraphic> atlas = GUISkin::buttons();
    const engine::FloatRect* sprite = atlas ? atlas->lookup(type_) : nullptr;
    if (sprite == nullptr)
        return false;
    const float frameWidth = sprite->width / FrameCount;
    source_ = engine::FloatRect(sprite->x, sprite->y, frameWidth, sprite->height);
    screen_ = engine::FloatRect(bounds_.x, bounds_.y, frameWidth, sprite->height);
    fullWidth_ = sprite->width;
    // Ignored while disabled, so a disabled toggle shows frame 0 whatever
    // its state; the state itself is kept.
    setToggled(toggled_);
    return true;
}

float GUIToggleButton::spriteX() const
{
    return GUISkin::spriteX(GUISkin::buttons(), type_);
}

void GUIToggleButton::setToggled(bool toggled)
{
    if (!enabled_)
        return;
    toggled_ = toggled;
    source_.x = spriteX() + (toggled_ ? fullWidth_ / 2.0f : 0.0f);
}

void GUIToggleButton::update(float) {}

void GUIToggleButton::draw(float)
{
    if (hidden_)
        return;
    GUISkin::drawSprite(GUISkin::buttons(), screen_, source_, engine::Vector4::one());
}

bool GUIToggleButton::onPress(int x, int y)
{
    if (hidden_ || !screen_.containsPoint(static_cast<float>(x), static_cast<float>(y)))
        return false;
    if (!enabled_)
    {
        playSound("DisabledClickSound");
        return false;
    }
    playSound("RadioClickSound");
    postEvent(TogglePressed);
    pressed_ = true;
    source_.x = spriteX() + fullWidth_ / FrameCount + (toggled_ ? fullWidth_ / 2.0f : 0.0f);
    return true;
}

bool GUIToggleButton::onRelease(int, int)
{
    if (!pressed_)
        return false;
    pressed_ = false;
    setToggled(!toggled_);
    postEvent(ToggleReleased);
    return true;
}

const std::string GUIToggleButton::getType() const
{
    return "GUIToggleButton";
}

void GUIToggleButton::setEnabled(bool enabled)
{
    enabled_ = enabled;
    source_.x = spriteX() + (toggled_ ? fullWidth_ / 2.0f : 0.0f) + (enabled ? 0.0f : 2.0f * fullWidth_ / FrameCount);
}

bool GUIToggleButton::handleMessage(const GUIMessage& message)
{
    if (GUIElement::handleMessage(message))
        return true;
    if (message.type == IsToggled)
        return toggled_;
    return false;
}

const std::string& GUIToggleButton::getText() const
{
    return type_;
}

void GUIToggleButton::setText(const std::string& text)
{
    type_ = text;
}
