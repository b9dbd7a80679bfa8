#include "gui/GUILabel.h"

#include "gui/GUICheckBox.h"
#include "gui/GUIContainer.h"
#include "gui/GUILayoutValues.h"
#include "gui/GUISkin.h"

#include <tinyxml2.h>

namespace
{
const int AlignLeft = 0x01;
const int AlignCentre = 0x02;
const int AlignTop = 0x10;
const int AlignMiddle = 0x20;
} // namespace

GUILabel::GUILabel(GUIElement* parent) : GUIElement(parent) {}

bool GUILabel::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    forEachProperty(element,
                    [this](const Property& p)
                    {
                        if (readElementProperty(p) || readCaption(p, text_, colour_, size_))
                            return true;
                        if (p.name == "For")
                            for_ = p.value;
                        else if (p.name == "TranslateInput")
                            translateInput_ = toBool(p.value);
                        else if (p.name == "ShadowColor")
                            shadowColour_ = toColour(p.value);
                        else if (p.name == "AlignX")
                            centreX_ = p.value == "Center";
                        else if (p.name == "AlignY")
                            centreY_ = p.value == "Center";
                        else if (p.name == "Shadow")
                            shadow_ = toBool(p.value);
                        else if (p.name == "ShadowOffset")
                            shadowOffset_ = toInt(p.value);
                        return true;
                    });
    return true;
}

int GUILabel::planDraws(TextDraw out[2]) const
{
    int flags = AlignLeft | AlignTop;
    if (centreX_ || centreY_)
        flags = (centreX_ ? AlignCentre : 0) | (centreY_ ? AlignMiddle : AlignTop);
    if (!shadow_)
    {
        out[0] = TextDraw{bounds_.x, bounds_.y, colour_, flags};
        return 1;
    }
    // Integer halving, truncated towards zero: an odd offset of 3 puts the
    // shadow and the text one unit each side of the anchor.
    const float half = static_cast<float>(shadowOffset_ / 2);
    out[0] = TextDraw{bounds_.x + half, bounds_.y + half, shadowColour_, flags};
    out[1] = TextDraw{bounds_.x - half, bounds_.y - half, colour_, flags};
    return 2;
}

void GUILabel::update(float) {}

void GUILabel::draw(float)
{
    if (hidden_)
        return;
    TextDraw draws[2];
    const int count = planDraws(draws);
    for (int i = 0; i < count; ++i)
        GUISkin::drawText(draws[i].x, draws[i].y, text_, draws[i].colour, size_,
                          static_cast<unsigned>(draws[i].flags));
}

const std::string GUILabel::getType() const
{
    return "GUILabel";
}

const std::string& GUILabel::getText() const
{
    return text_;
}

void GUILabel::setText(const std::string& text)
{
    text_ = translateInput_ ? GUILayoutValues::toText(text) : text;
}

engine::FloatRect GUILabel::textRect() const
{
    const float width = GUISkin::textWidth(size_, text_);
    const float x = centreX_ ? bounds_.x - width / 2.0f : bounds_.x;
    const float y = centreY_ ? bounds_.y - size_ / 2.0f : bounds_.y;
    return engine::FloatRect(x, y, width, size_);
}

bool GUILabel::onPress(int x, int y)
{
    if (hidden_ || for_.empty() || parent_ == nullptr ||
        !textRect().containsPoint(static_cast<float>(x), static_cast<float>(y)))
        return false;
    auto* siblings = dynamic_cast<GUIContainer*>(parent_);
    if (siblings == nullptr)
        return false;
    for (size_t i = 0; i < siblings->getChildCount(); ++i)
    {
        auto* box = dynamic_cast<GUICheckBox*>(siblings->getChild(i));
        if (box != nullptr && box->getName() == for_)
        {
            // The box's own release comes from the container, which hands
            // every release to every child.
            pressed_ = box->pressBox();
            return pressed_;
        }
    }
    return false;
}

bool GUILabel::onRelease(int, int)
{
    const bool was = pressed_;
    pressed_ = false;
    return was;
}

void GUILabel::setAnchorX(float x)
{
    setPositionX(parent_ != nullptr ? x - parent_->getBounds().x : x);
}
