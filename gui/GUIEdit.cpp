#include "gui/GUIEdit.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUINinePatch.h"
#include "gui/GUISkin.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <tinyxml2.h>

namespace
{
const unsigned LeftTop = 0x11;
const unsigned CentreTop = 0x12;
const float BlinkSeconds = 0.5f;
const int Backspace = 8;
const int LeftArrow = 37;
const int RightArrow = 39;

// "%d" of the bound truncated to an integer, held inside int so a huge bound
// in a layout cannot overflow the conversion.
int truncateToInt(float value)
{
    if (!(value > static_cast<float>(INT_MIN)))
        return value != value ? 0 : INT_MIN;
    if (!(value < static_cast<float>(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(value);
}
} // namespace

GUIEdit::GUIEdit(GUIElement* parent) : GUIElement(parent)
{
    bounds_.width = 120.0f;
    bounds_.height = 27.0f;
}

bool GUIEdit::load(const tinyxml2::XMLElement* element)
{
    using namespace GUILayoutValues;
    forEachProperty(element,
                    [this](const Property& p)
                    {
                        if (readElementProperty(p))
                            return true;
                        if (p.name == "Width")
                            bounds_.width = evenSize(toFloat(p.value));
                        else if (p.name == "Height")
                            bounds_.height = evenSize(toFloat(p.value));
                        else if (p.name == "DefaultText")
                            text_ = toText(p.value);
                        else if (p.name == "ClearDefault")
                            clearDefault_ = toBool(p.value);
                        else if (p.name == "Color")
                            colour_ = toColour(p.value);
                        else if (p.name == "PointSize")
                            size_ = toFloat(p.value);
                        else if (p.name == "Centered")
                            centred_ = toBool(p.value);
                        else if (p.name == "Decimal")
                            decimal_ = toBool(p.value);
                        else if (p.name == "WholeNumber")
                            wholeNumber_ = toBool(p.value);
                        else if (p.name == "MinValue")
                        {
                            minValue_ = toFloat(p.value);
                            hasMin_ = true;
                        }
                        else if (p.name == "MaxValue")
                        {
                            maxValue_ = toFloat(p.value);
                            hasMax_ = true;
                        }
                        else if (p.name == "ReadOnly")
                            readOnly_ = toBool(p.value);
                        return true;
                    });

    if (!GUINinePatch::load(GUISkin::edit(), "Edit", bounds_, frameSources_, frameScreens_))
        return false;
    clickRect_ = engine::FloatRect(bounds_.x, bounds_.y, bounds_.width, bounds_.height);
    textRect_ =
        engine::FloatRect(bounds_.x + 4.0f, bounds_.y - 1.0f, bounds_.width - 8.0f, bounds_.height - 8.0f);
    return true;
}

void GUIEdit::keepCaretInText()
{
    // The caret counts from the end, so a shorter text can leave it before
    // the first character; it goes to the start instead, where editing keys
    // still act inside the text.
    const int length = static_cast<int>(text_.size());
    if (caret_ > length)
        caret_ = length;
}

void GUIEdit::clampValue()
{
    if (!isNumeric())
        return;
    const float value = GUILayoutValues::toFloat(text_);
    char buffer[64];
    if (hasMin_ && minValue_ > value)
    {
        if (decimal_)
            std::snprintf(buffer, sizeof buffer, "%0.2f", static_cast<double>(minValue_));
        else
            std::snprintf(buffer, sizeof buffer, "%d", truncateToInt(minValue_));
        text_ = buffer;
    }
    if (hasMax_ && value > maxValue_)
    {
        if (decimal_)
            std::snprintf(buffer, sizeof buffer, "%0.2f", static_cast<double>(maxValue_));
        else
            std::snprintf(buffer, sizeof buffer, "%d", truncateToInt(maxValue_));
        text_ = buffer;
    }
    keepCaretInText();
}

void GUIEdit::update(float) {}

void GUIEdit::draw(float elapsedSeconds)
{
    if (hidden_)
        return;
    GUISkin::drawPieces(GUISkin::edit(), frameScreens_, frameSources_, engine::Vector4::one());

    if (focused_)
    {
        blinkTimer_ -= elapsedSeconds;
        if (blinkTimer_ <= 0.0f)
        {
            blinkTimer_ = BlinkSeconds;
            caretVisible_ = !caretVisible_;
        }
    }
    const int length = static_cast<int>(text_.size());
    if (focused_ && caretVisible_ && caret_ >= 0 && caret_ <= length)
    {
        const float before = GUISkin::textWidth(size_, text_.substr(0, static_cast<size_t>(length - caret_)));
        float offset = before;
        if (centred_)
            offset = (textRect_.width - GUISkin::textWidth(size_, text_)) / 2.0f + before;
        GUISkin::drawText(bounds_.x + offset, bounds_.y - 2.0f, "|", engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f),
                          size_, LeftTop);
    }
    GUISkin::drawText(text_, textRect_, focused_ ? engine::Vector4(1.0f, 0.0f, 0.0f, 1.0f) : colour_, size_,
                      centred_ ? CentreTop : LeftTop);
}

bool GUIEdit::accepts(int character) const
{
    if (isNumeric())
        return character >= '0' && character <= '9';
    // The text is kept as bytes, so only the ASCII range of the C
    // classification is taken; a wider character code would be cut to a
    // byte that means something else.
    if (character < 0 || character > 127)
        return false;
    return std::isgraph(character) || std::isspace(character);
}

bool GUIEdit::onKeyChar(int character)
{
    if (hidden_ || !focused_)
        return false;
    if (accepts(character))
    {
        const size_t at = text_.size() - static_cast<size_t>(caret_);
        text_.insert(at, 1, static_cast<char>(character));
    }
    return true;
}

bool GUIEdit::onKeyDown(int virtualKey)
{
    if (hidden_ || !focused_)
        return false;
    const int length = static_cast<int>(text_.size());
    switch (virtualKey)
    {
    case Backspace:
        if (length > 0 && caret_ < length)
        {
            text_.erase(static_cast<size_t>(length - caret_ - 1), 1);
            if (caret_ > length - 1)
                caret_ = length - 1;
        }
        break;
    case LeftArrow:
        if (caret_ < length)
            ++caret_;
        break;
    case RightArrow:
        if (caret_ > 0)
            --caret_;
        break;
    default:
        break;
    }
    return true;
}

bool GUIEdit::onPress(int x, int y)
{
    if (!hidden_ && clickRect_.containsPoint(static_cast<float>(x), static_cast<float>(y)))
    {
        if (enabled_ && !readOnly_)
        {
            if (showingDefault_ && clearDefault_)
            {
                showingDefault_ = false;
                text_.clear();
                keepCaretInText();
            }
            playSound("EditClickSound");
            return true;
        }
        playSound("DisabledClickSound");
    }
    // Leaving the field (a press elsewhere that reaches it) is when a typed
    // value is brought into its bounds.
    clampValue();
    return false;
}

bool GUIEdit::onRelease(int x, int y)
{
    return !hidden_ && clickRect_.containsPoint(static_cast<float>(x), static_cast<float>(y)) && enabled_ &&
           !readOnly_;
}

const std::string GUIEdit::getType() const
{
    return "GUIEdit";
}

const std::string& GUIEdit::getText() const
{
    return text_;
}

void GUIEdit::setText(const std::string& text)
{
    text_ = text;
    clampValue();
    keepCaretInText();
}
