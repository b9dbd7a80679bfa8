#include "gui/GUIRadioButton.h"

#include "gui/GUIGraphic.h"
#include "gui/GUILayoutValues.h"
#include "gui/GUIRadioGroup.h"
#include "gui/GUISkin.h"

#include <tinyxml2.h>

namespace
{
const int FrameCount = 6;
const unsigned CentreMiddle = 0x22;
} // namespace

GUIRadioButton::GUIRadioButton(GUIElement* parent) : GUIElement(parent) {}

bool GUIRadioButton::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    forEachProperty(element, [this](const Property& p) {
        if (p.name == "X")
            setPositionX(toFloat(p.value));
        else if (p.name == "Y")
            setPositionY(toFloat(p.value));
        else if (p.name == "Name")
            setName(p.value);
        else if (p.name == "Text")
            caption_ = toText(p.value);
        else if (p.name == "Color")
            colour_ = toColour(p.value);
        else if (p.name == "PointSize")
            size_ = toFloat(p.value);
        else if (p.name == "Enabled")
            enabled_ = toBool(p.value);
        else if (p.name == "Selected")
            selected_ = toBool(p.value);
        else if (p.name == "Resource")
            resource_ = p.value;
        return true;
    });

    if (!GUISkin::haveManager())
        return true;
    std::shared_ptr<GUIGraphic> atlas = GUISkin::buttons();
    const engine::FloatRect* sprite = atlas ? atlas->lookup(resource_) : nullptr;
    if (sprite == nullptr)
        return false;
    const float frameWidth = sprite->width / FrameCount;
    source_ = engine::FloatRect(sprite->x, sprite->y, frameWidth, sprite->height);
    screen_ = engine::FloatRect(bounds_.x, bounds_.y, frameWidth, sprite->height);
    fullWidth_ = sprite->width;
    setSelected(selected_);
    return true;
}

float GUIRadioButton::spriteX() const
{
    return GUISkin::spriteX(GUISkin::buttons(), resource_);
}

void GUIRadioButton::setSelected(bool selected)
{
    if (!enabled_)
        return;
    selected_ = selected;
    source_.x = spriteX() + (selected_ ? fullWidth_ / 2.0f : 0.0f);
}

void GUIRadioButton::update(float) {}

void GUIRadioButton::draw(float)
{
    if (hidden_)
        return;
    GUISkin::drawSprite(GUISkin::buttons(), screen_, source_, engine::Vector4::one());
    GUISkin::drawText(caption_, screen_, colour_, size_, CentreMiddle);
}

bool GUIRadioButton::onPress(int x, int y)
{
    if (hidden_ || !screen_.containsPoint(static_cast<float>(x), static_cast<float>(y)))
        return false;
    if (!enabled_)
    {
        playSound("DisabledClickSound");
        return false;
    }
    playSound("RadioClickSound");
    // Outside a group a radio button keeps its selection when pressed.
    if (parent_ != nullptr && parent_->getType() == "GUIRadioGroup")
        static_cast<GUIRadioGroup*>(parent_)->select(this);
    postEvent(Pressed);
    pressed_ = true;
    return true;
}

bool GUIRadioButton::onRelease(int, int)
{
    if (!pressed_)
        return false;
    pressed_ = false;
    // The pressed frame of the present state stays until the next
    // setSelected.
    source_.x = spriteX() + fullWidth_ / FrameCount + (selected_ ? fullWidth_ / 2.0f : 0.0f);
    postEvent(Released);
    return true;
}

const std::string GUIRadioButton::getType() const
{
    return "GUIRadioButton";
}

void GUIRadioButton::setEnabled(bool enabled)
{
    enabled_ = enabled;
    source_.x = spriteX() + (selected_ ? fullWidth_ / 2.0f : 0.0f) + (enabled ? 0.0f : 2.0f * fullWidth_ / FrameCount);
}

bool GUIRadioButton::handleMessage(const GUIMessage& message)
{
    if (GUIElement::handleMessage(message))
        return true;
    if (message.type == IsSelected)
        return selected_;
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
