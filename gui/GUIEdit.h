#pragma once
// A single-line text field with a nine-piece frame, a blinking caret and
// optional numeric input within bounds. It takes characters and keys only
// while focused, posts no events, and is read and written by the screens
// through the root's getText and setText. A numeric value outside its bounds
// is never bent to a bound: it is refused, the last valid value comes back
// and the field shows its warning colour until it is edited again. A click
// that focuses the field selects its whole text, so the next character
// typed replaces it. A key the field refuses (a letter in a number, a second
// separator, a digit beyond the field's decimals or one that would not fit
// its box) flashes the frame in the warning colour. A decimal field takes a
// point or a comma alike and shows its value with the separator the
// translations give for "Decimal separator"; its text (getText) always has a
// point.

#include "framework/FloatRect.h"
#include "framework/Vector4.h"
#include "gui/GUIElement.h"

namespace tinyxml2
{
class XMLElement;
}

class GUIEdit : public GUIElement
{
public:
    explicit GUIEdit(GUIElement* parent);

    void update(float elapsedSeconds) override;
    void draw(float elapsedSeconds) override;
    bool onKeyChar(int character) override;
    bool onKeyDown(int virtualKey) override;
    bool onPress(int x, int y) override;
    bool onRelease(int x, int y) override;
    const std::string getType() const override;
    const std::string& getText() const override;
    // Stores the text verbatim, then commits it as a typed value would be.
    void setText(const std::string& text) override;
    void setFocus(bool focused) override;
    // Reads the layout node, then the nine frame sprites.
    virtual bool load(const tinyxml2::XMLElement* element);

    // Ends an entry (focus leaving the field, Enter, setText). A numeric
    // field's text that is a number within its bounds stays (a decimal's
    // bare point written out, ".25" as "0.25") and becomes the last valid
    // value; any other text is refused: the last valid value comes back and
    // the warning is raised. Other fields keep any text. False when refused.
    bool commitValue();
    bool isNumeric() const { return decimal_ || wholeNumber_; }
    // The text last committed as valid (DefaultText at first).
    const std::string& getLastValid() const { return lastValid_; }
    // Raised by a refused entry, lowered by the next edit or valid entry.
    bool isWarning() const { return warning_; }
    // Seconds the frame still flashes after a refused key; 0 when not.
    float getFlash() const { return flash_; }
    // Decimals a decimal field takes and shows (Decimals, 2 by default).
    int getDecimals() const { return decimals_; }
    // The separator a decimal field shows: '.' or ','.
    char getSeparator() const { return separator_; }
    // The text as drawn: the value with the field's separator.
    std::string shownText() const;
    // The whole text is selected: set by a click that focuses the field.
    bool isAllSelected() const { return selectedAll_; }
    int getCaret() const { return caret_; }
    bool isCaretVisible() const { return caretVisible_; }
    float getBlinkTimer() const { return blinkTimer_; }
    const engine::Vector4& getColor() const { return colour_; }
    float getPointSize() const { return size_; }
    const engine::FloatRect& getClickRect() const { return clickRect_; }
    const engine::FloatRect& getTextRect() const { return textRect_; }
    const engine::FloatRect& getFrameSource(int piece) const { return frameSources_[piece]; }
    const engine::FloatRect& getFrameScreen(int piece) const { return frameScreens_[piece]; }

private:
    // Whether the character may go into the text at index `at`; what it
    // stores there (a comma becomes the point) goes to stored.
    bool accepts(int character, const std::string& into, size_t at, char& stored) const;
    bool fitsBox(const std::string& text) const;
    // True when a numeric field's text is a number inside the bounds; the
    // text in its written-out form goes to normalised.
    bool validNumber(std::string& normalised) const;
    void keepCaretInText();

    std::string text_;
    std::string lastValid_;
    engine::Vector4 colour_ = engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    float size_ = 0.0f;
    engine::FloatRect frameSources_[9];
    engine::FloatRect frameScreens_[9];
    engine::FloatRect clickRect_;
    engine::FloatRect textRect_;
    float minValue_ = 0.0f;
    float maxValue_ = 10000.0f;
    float blinkTimer_ = 0.5f;
    float flash_ = 0.0f;
    int decimals_ = 2;
    char separator_ = '.';
    // Counted from the end of the text: 0 is after the last character.
    int caret_ = 0;
    bool showingDefault_ = true;
    bool centred_ = false;
    bool clearDefault_ = false;
    bool decimal_ = false;
    bool wholeNumber_ = false;
    bool hasMin_ = false;
    bool hasMax_ = false;
    bool caretVisible_ = true;
    bool readOnly_ = false;
    bool selectedAll_ = false;
    bool warning_ = false;
};
