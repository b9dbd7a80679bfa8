#include "gui/GUIEdit.h"

#include "gui/GUILayoutValues.h"
#include "gui/GUINinePatch.h"
#include "gui/GUISkin.h"

#include "config/Conversions.h"
#include "translations/Translations.h"

#include <algorithm>
#include <cstdio>

#include <cctype>
#include <tinyxml2.h>

namespace
{
const unsigned LeftTop = 0x11;
const unsigned CentreTop = 0x12;
const float BlinkSeconds = 0.5f;
const int Backspace = 8;
const int LeftArrow = 37;
const int RightArrow = 39;
const int Enter = 13;
// The frame's tint while a refused entry is shown, and the highlight behind
// a selected text.
const engine::Vector4 WarningTint(1.0f, 0.55f, 0.15f, 1.0f);
const engine::Vector4 SelectionTint(0.55f, 0.75f, 1.0f, 1.0f);
// How long a refused key lights the frame up.
const float FlashSeconds = 0.4f;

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
                        else if (p.name == "Decimals")
                            decimals_ = std::clamp(toInt(p.value), 0, 9);
                        else if (p.name == "ReadOnly")
                            readOnly_ = toBool(p.value);
                        return true;
                    });

    if (!GUINinePatch::load(GUISkin::edit(), "Edit", bounds_, frameSources_, frameScreens_))
        return false;
    // The operator's separator: the translations say which one a decimal
    // number is written with in the range's language.
    if (auto translations = Translations::instance())
        if (translations->translate("Decimal separator") == ",")
            separator_ = ',';
    lastValid_ = text_;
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

bool GUIEdit::validNumber(std::string& normalised) const
{
    // Only what the field itself lets an operator type (digits, for a
    // decimal field one point) or a program writes (a leading minus) counts:
    // "12abc" is not 12.
    std::string text = text_;
    size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    size_t digits = 0;
    size_t points = 0;
    for (size_t k = i; k < text.size(); ++k)
    {
        if (text[k] >= '0' && text[k] <= '9')
            ++digits;
        else if (text[k] == '.' && decimal_)
            ++points;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    if (text[i] == '.')
        text.insert(i, 1, '0');
    if (text.back() == '.')
        text.pop_back();

    double value = 0.0;
    if (parseDecimalDouble(text, value) != ConversionStatus::Ok)
        return false;
    // A value written with more decimals than the field has (a program's
    // setText, an options file edited by hand) is shown rounded to them.
    const size_t point = text.find('.');
    if (point != std::string::npos && text.size() - point - 1 > static_cast<size_t>(decimals_))
    {
        char rounded[64];
        std::snprintf(rounded, sizeof rounded, "%.*f", decimals_, value);
        text = rounded;
        if (parseDecimalDouble(text, value) != ConversionStatus::Ok)
            return false;
    }
    if (hasMin_ && value < static_cast<double>(minValue_))
        return false;
    if (hasMax_ && value > static_cast<double>(maxValue_))
        return false;
    normalised = text;
    return true;
}

bool GUIEdit::commitValue()
{
    if (!isNumeric())
        return true;
    std::string normalised;
    if (validNumber(normalised))
    {
        text_ = normalised;
        lastValid_ = normalised;
        warning_ = false;
        keepCaretInText();
        return true;
    }
    // A bound is a limit, not a value the operator chose: taking an entry
    // of 12 as the maximum would quietly run the drill with a setting
    // nobody typed. The entry is refused and the field says so.
    text_ = lastValid_;
    warning_ = true;
    keepCaretInText();
    return false;
}

void GUIEdit::update(float) {}

void GUIEdit::draw(float elapsedSeconds)
{
    if (hidden_)
        return;
    if (flash_ > 0.0f)
        flash_ = std::max(flash_ - elapsedSeconds, 0.0f);
    GUISkin::drawPieces(GUISkin::edit(), frameScreens_, frameSources_,
                        warning_ || flash_ > 0.0f ? WarningTint : engine::Vector4::one());
    const std::string shown = shownText();
    if (focused_ && selectedAll_ && !text_.empty())
    {
        // The plain writing surface of the frame, tinted, behind the text.
        const float width = GUISkin::textWidth(size_, shown);
        const float x = centred_ ? textRect_.x + (textRect_.width - width) / 2.0f : textRect_.x;
        GUISkin::drawSprite(
            GUISkin::edit(),
            engine::FloatRect(x - 2.0f, bounds_.y + 3.0f, width + 4.0f, bounds_.height - 6.0f),
            frameSources_[4], SelectionTint);
    }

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
        const float before = GUISkin::textWidth(size_, shown.substr(0, static_cast<size_t>(length - caret_)));
        float offset = before;
        if (centred_)
            offset = (textRect_.width - GUISkin::textWidth(size_, shown)) / 2.0f + before;
        GUISkin::drawText(bounds_.x + offset, bounds_.y - 2.0f, "|", engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f),
                          size_, LeftTop);
    }
    GUISkin::drawText(shown, textRect_, focused_ ? engine::Vector4(1.0f, 0.0f, 0.0f, 1.0f) : colour_, size_,
                      centred_ ? CentreTop : LeftTop);
}

std::string GUIEdit::shownText() const
{
    std::string shown = text_;
    if (decimal_ && separator_ != '.')
        for (char& c : shown)
            if (c == '.')
                c = separator_;
    return shown;
}

bool GUIEdit::fitsBox(const std::string& text) const
{
    std::string shown = text;
    if (decimal_ && separator_ != '.')
        for (char& c : shown)
            if (c == '.')
                c = separator_;
    return GUISkin::textWidth(size_, shown) <= textRect_.width;
}

bool GUIEdit::accepts(int character, const std::string& into, size_t at, char& stored) const
{
    stored = static_cast<char>(character);
    if (isNumeric())
    {
        const size_t point = into.find('.');
        if (character >= '0' && character <= '9')
        {
            // No digit before a minus sign, none beyond the field's decimals.
            if (!into.empty() && into[0] == '-' && at == 0)
                return false;
            if (decimal_ && point != std::string::npos && at > point &&
                into.size() - point - 1 >= static_cast<size_t>(decimals_))
                return false;
            return true;
        }
        // A sign goes in front only. The field lets it be typed so that a
        // negative entry is refused as out of bounds rather than read as
        // its positive neighbour.
        if (character == '-')
            return at == 0 && (into.empty() || into[0] != '-');
        // One separator, a point or a comma, whichever the operator's
        // keyboard gives; it is kept as a point.
        if (decimal_ && (character == '.' || character == ',') && point == std::string::npos &&
            decimals_ > 0 && !(at == 0 && !into.empty() && into[0] == '-') &&
            into.size() - at <= static_cast<size_t>(decimals_))
        {
            stored = '.';
            return true;
        }
        return false;
    }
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
    // A selected text is replaced by what is typed, so a point typed first
    // is measured against the empty text.
    const std::string into = selectedAll_ ? std::string() : text_;
    const size_t at = into.size() - static_cast<size_t>(selectedAll_ ? 0 : caret_);
    char stored = 0;
    std::string result = into;
    bool taken = accepts(character, into, at, stored);
    if (taken)
    {
        result.insert(at, 1, stored);
        // The text never leaves its box.
        taken = fitsBox(result);
    }
    if (!taken)
    {
        flash_ = FlashSeconds;
        return true;
    }
    if (selectedAll_)
    {
        caret_ = 0;
        selectedAll_ = false;
    }
    text_ = result;
    warning_ = false;
    return true;
}

bool GUIEdit::onKeyDown(int virtualKey)
{
    if (hidden_ || !focused_)
        return false;
    if (virtualKey == Enter)
    {
        selectedAll_ = false;
        commitValue();
        return true;
    }
    if (selectedAll_ && virtualKey == Backspace)
    {
        text_.clear();
        caret_ = 0;
        selectedAll_ = false;
        warning_ = false;
        return true;
    }
    if (virtualKey == LeftArrow || virtualKey == RightArrow)
        selectedAll_ = false;
    const int length = static_cast<int>(text_.size());
    switch (virtualKey)
    {
    case Backspace:
        warning_ = false;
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
            selectedAll_ = true;
            warning_ = false;
            playSound("EditClickSound");
            return true;
        }
        playSound("DisabledClickSound");
    }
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
    selectedAll_ = false;
    commitValue();
    keepCaretInText();
}

void GUIEdit::setFocus(bool focused)
{
    // Losing the focus (a press elsewhere) ends the entry. Only an entry in
    // progress is judged: a field nobody is editing keeps its warning.
    const bool leaving = focused_ && !focused;
    GUIElement::setFocus(focused);
    if (!focused)
        selectedAll_ = false;
    if (leaving)
        commitValue();
}
