// The edit field: which characters it takes, the editing keys and the caret,
// clearing the default text, selecting the text on a click, and refusing
// numeric entries outside the bounds.

#include "gui/GUIEdit.h"
#include "gui/GUIFont.h"
#include "tests/gui/GUIManagerFixture.h"
#include "translations/Translations.h"

#include <filesystem>
#include <fstream>

using guitest::GUITest;
using guitest::layer;

class GUIEditTest : public GUITest
{
protected:
    // An enabled field at (100, 100), 200 x 27, already focused.
    GUIEdit* loadField(const std::string& properties)
    {
        menu_ = world().load(layer("<Edit><Name>Field</Name><X>100</X><Y>100</Y><Width>200</Width>"
                                   "<Enabled>true</Enabled>" +
                                   properties + "</Edit>"));
        EXPECT_TRUE(menu_);
        if (!menu_)
            return nullptr;
        auto* field = static_cast<GUIEdit*>(menu_->getChild(0));
        field->setFocus(true);
        return field;
    }

    // Characters as typed; negative values are key-down codes.
    void type(GUIEdit& field, const std::vector<int>& input)
    {
        for (int c : input)
        {
            if (c < 0)
                EXPECT_TRUE(field.onKeyDown(-c));
            else
                EXPECT_TRUE(field.onKeyChar(c)) << "a focused field consumes every character";
        }
    }

    std::shared_ptr<GUILayer> menu_;
};

namespace
{
const int Back = -8;
const int Left = -37;
const int Right = -39;
} // namespace

TEST_F(GUIEditTest, TypingAndEditingKeys)
{
    struct Case
    {
        const char* what;
        const char* properties;
        std::string start;
        std::vector<int> input;
        std::string result;
        int caret;
    };
    const Case cases[] = {
        {"append", "", "", {'a', 'b', 'c'}, "abc", 0},
        {"insert before the caret", "", "abc", {Left, Left, 'X'}, "aXbc", 2},
        {"left stops at the start", "", "ab", {Left, Left, Left, 'X'}, "Xab", 2},
        {"right stops at the end", "", "ab", {Right, 'X'}, "abX", 0},
        {"backspace deletes before the caret", "", "abc", {Left, Back}, "ac", 1},
        {"backspace at the start deletes nothing", "", "abc", {Left, Left, Left, Back}, "abc", 3},
        {"backspace on empty text", "", "", {Back, Back}, "", 0},
        {"other keys do nothing", "", "ab", {-46, -13}, "ab", 0},
        {"enter is a carriage return", "", "a", {13, 9, ' '}, "a\r\t ", 0},
        {"controls and non-ASCII refused", "", "a", {1, 127, 0xE9, 0x20AC, -5}, "a", 0},
        {"numeric takes digits only",
         "<WholeNumber>true</WholeNumber>",
         "",
         {'1', '.', '-', 'x', '2'},
         "12",
         0},
        {"decimal takes one point", "<Decimal>true</Decimal>", "1", {'.', '5', '.', '2', '-'}, "1.52", 0},
        {"a point deleted may be typed again",
         "<Decimal>true</Decimal>",
         "1.5",
         {Back, Back, '.', '7'},
         "1.7",
         0},
    };
    for (const Case& c : cases)
    {
        GUIEdit* field = loadField(c.properties);
        ASSERT_NE(field, nullptr) << c.what;
        field->setText(c.start);
        type(*field, c.input);
        EXPECT_EQ(field->getText(), c.result) << c.what;
        EXPECT_EQ(field->getCaret(), c.caret) << c.what;
    }
}

TEST_F(GUIEditTest, UnfocusedOrHiddenFieldTakesNoKeys)
{
    GUIEdit* field = loadField("<DefaultText>5</DefaultText>");
    ASSERT_NE(field, nullptr);
    field->setFocus(false);
    EXPECT_FALSE(field->onKeyChar('1'));
    EXPECT_FALSE(field->onKeyDown(8));
    field->setFocus(true);
    field->setHidden(true);
    EXPECT_FALSE(field->onKeyChar('1'));
    EXPECT_EQ(field->getText(), "5");
}

TEST_F(GUIEditTest, ClearDefaultEmptiesTheFieldOnTheFirstAcceptedClickOnly)
{
    GUIEdit* field = loadField("<DefaultText>Name</DefaultText><ClearDefault>true</ClearDefault>");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(menu_->onPress(150, 110));
    EXPECT_EQ(field->getText(), "");
    EXPECT_TRUE(field->isFocused());
    type(*field, {'J', 'o'});
    EXPECT_TRUE(menu_->onPress(150, 110));
    EXPECT_EQ(field->getText(), "Jo");

    GUIEdit* keeps = loadField("<DefaultText>Name</DefaultText>");
    ASSERT_NE(keeps, nullptr);
    EXPECT_TRUE(menu_->onPress(150, 110));
    EXPECT_EQ(keeps->getText(), "Name");
}

TEST_F(GUIEditTest, LeavingTheFieldKeepsAValidEntryAndRefusesOneOutsideTheBounds)
{
    struct Case
    {
        const char* properties;
        const char* defaultText;
        std::vector<int> typed; // after a click that selects the whole text
        const char* result;
        bool warning;
    };
    const std::string whole = "<WholeNumber>true</WholeNumber><MinValue>1</MinValue><MaxValue>8</MaxValue>";
    const std::string seconds =
        "<Decimal>true</Decimal><Decimals>3</Decimals><MinValue>0</MinValue><MaxValue>1</MaxValue>";
    const Case cases[] = {
        {whole.c_str(), "3", {'1', '2'}, "3", true},
        {whole.c_str(), "3", {'0'}, "3", true},
        {whole.c_str(), "3", {'5'}, "5", false},
        {whole.c_str(), "3", {Back}, "3", true}, // emptied: no value at all
        {whole.c_str(), "3", {}, "3", false},    // clicked in and out again
        {seconds.c_str(), "0.170", {'.', '2', '5'}, "0.25", false},
        {seconds.c_str(), "0.170", {'1', '.'}, "1", false},
        {seconds.c_str(), "0.170", {'2', '.'}, "0.170", true},
        {seconds.c_str(), "0.170", {'.'}, "0.170", true},
        {"<Decimal>true</Decimal><MinValue>0.5</MinValue>", "1", {'0'}, "1", true},
        {"<Decimal>true</Decimal><WholeNumber>true</WholeNumber><MaxValue>2.5</MaxValue>",
         "1",
         {'7'},
         "1",
         true},
        {"<WholeNumber>true</WholeNumber>",
         "1",
         {'9', '9', '9', '9', '9'},
         "99999",
         false},                                                                        // no bounds given
        {"<MinValue>1</MinValue><MaxValue>8</MaxValue>", "a", {'1', '2'}, "12", false}, // not numeric
    };
    for (const Case& c : cases)
    {
        GUIEdit* field =
            loadField(std::string(c.properties) + "<DefaultText>" + c.defaultText + "</DefaultText>");
        ASSERT_NE(field, nullptr) << c.properties;
        field->setFocus(false);
        ASSERT_TRUE(menu_->onPress(150, 110));
        type(*field, c.typed);
        EXPECT_FALSE(menu_->onPress(900, 600)) << "outside the field";
        EXPECT_FALSE(field->isFocused());
        EXPECT_EQ(field->getText(), c.result) << c.properties << " typed " << c.typed.size();
        EXPECT_EQ(field->isWarning(), c.warning) << c.properties << " now " << c.result;
    }
}

TEST_F(GUIEditTest, AClickSelectsTheWholeTextSoTypingReplacesIt)
{
    GUIEdit* field =
        loadField("<Decimal>true</Decimal><MaxValue>1</MaxValue><DefaultText>0.170</DefaultText>");
    ASSERT_NE(field, nullptr);
    field->setFocus(false);
    ASSERT_TRUE(menu_->onPress(150, 110));
    EXPECT_TRUE(field->isAllSelected());
    type(*field, {'x'});
    EXPECT_TRUE(field->isAllSelected()) << "a refused character leaves the selection";
    type(*field, {'.', '2', '5', -13});
    EXPECT_EQ(field->getText(), "0.25") << "Enter ends the entry";
    EXPECT_FALSE(field->isAllSelected());

    ASSERT_TRUE(menu_->onPress(150, 110));
    type(*field, {Back, '1'});
    EXPECT_EQ(field->getText(), "1") << "backspace empties a selected text";
    ASSERT_TRUE(menu_->onPress(150, 110));
    type(*field, {Left, '0'});
    EXPECT_EQ(field->getText(), "01") << "an arrow key ends the selection";

    // A refused entry brings back the last entry that was ended, and warns
    // until the field is clicked into again.
    ASSERT_TRUE(menu_->onPress(150, 110));
    type(*field, {'7', -13});
    EXPECT_EQ(field->getText(), "0.25");
    EXPECT_TRUE(field->isWarning());
    ASSERT_TRUE(menu_->onPress(150, 110));
    EXPECT_FALSE(field->isWarning());
}

TEST_F(GUIEditTest, SetTextIsJudgedAsAnEntryAndKeepsTheCaretInsideTheText)
{
    GUIEdit* whole =
        loadField("<WholeNumber>true</WholeNumber><MaxValue>16</MaxValue><DefaultText>4</DefaultText>");
    ASSERT_NE(whole, nullptr);
    whole->setText("20");
    EXPECT_EQ(whole->getText(), "4");
    EXPECT_TRUE(whole->isWarning());
    whole->setText("16");
    EXPECT_EQ(whole->getText(), "16");
    EXPECT_FALSE(whole->isWarning());

    GUIEdit* decimal =
        loadField("<Decimal>true</Decimal><MaxValue>16</MaxValue><DefaultText>4</DefaultText>");
    ASSERT_NE(decimal, nullptr);
    decimal->setText("20");
    EXPECT_EQ(decimal->getText(), "4");
    decimal->setText("-.5");
    EXPECT_EQ(decimal->getText(), "-0.5") << "a program may write a sign";
    decimal->setText("12abc");
    EXPECT_EQ(decimal->getText(), "-0.5") << "trailing letters are no number";

    GUIEdit* text = loadField("");
    ASSERT_NE(text, nullptr);
    text->setText("abcdef");
    type(*text, {Left, Left, Left, Left, Left});
    text->setText("xy");
    EXPECT_EQ(text->getCaret(), 2) << "the caret comes back to the start of the shorter text";
    type(*text, {Back, 'Z'});
    EXPECT_EQ(text->getText(), "Zxy");
}

TEST_F(GUIEditTest, ReadOnlyAndDisabledFieldsNeverTakeTheFocus)
{
    for (const char* properties : {"<ReadOnly>true</ReadOnly>", "<Enabled>false</Enabled>"})
    {
        GUIEdit* field = loadField(std::string(properties) +
                                   "<DefaultText>3</DefaultText><ClearDefault>true</ClearDefault>");
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(menu_->onPress(150, 110)) << properties;
        EXPECT_FALSE(field->isFocused()) << properties;
        EXPECT_FALSE(menu_->onRelease(150, 110)) << properties;
        EXPECT_EQ(field->getText(), "3") << properties;
    }
}

TEST_F(GUIEditTest, FrameAndTextRectanglesFollowTheBounds)
{
    GUIEdit* field = loadField("");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getClickRect(), engine::FloatRect(100, 100, 200, 27));
    EXPECT_EQ(field->getTextRect(), engine::FloatRect(104, 99, 192, 19));
    const engine::FloatRect& upperLeft = field->getFrameSource(0);
    EXPECT_EQ(field->getFrameScreen(0), engine::FloatRect(100, 100, upperLeft.width, upperLeft.height));
    EXPECT_EQ(field->getFrameScreen(8).x + field->getFrameScreen(8).width, 300.0f);
    EXPECT_EQ(field->getFrameScreen(8).y + field->getFrameScreen(8).height, 127.0f);
}

TEST_F(GUIEditTest, CaretBlinksOnlyWhileFocused)
{
    GUIEdit* field = loadField("<PointSize>18</PointSize><DefaultText>12</DefaultText>");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isCaretVisible());
    field->draw(0.3f);
    EXPECT_TRUE(field->isCaretVisible());
    field->draw(0.3f);
    EXPECT_FALSE(field->isCaretVisible());
    EXPECT_FLOAT_EQ(field->getBlinkTimer(), 0.5f);
    field->setFocus(false);
    field->draw(2.0f);
    EXPECT_FALSE(field->isCaretVisible()) << "the phase is kept while unfocused";
    EXPECT_FLOAT_EQ(field->getBlinkTimer(), 0.5f);
}

TEST_F(GUIEditTest, DrawsItsFrameAndTheTextRedWhileFocused)
{
    GUIEdit* field =
        loadField("<Width>300</Width><Height>40</Height><PointSize>30</PointSize>"
                  "<DefaultText>88888</DefaultText><Color>FF000000</Color><WholeNumber>true</WholeNumber>");
    ASSERT_NE(field, nullptr);
    auto inkIn = [&](int r, int g, int b)
    {
        const std::vector<testsupport::RGBA> pixels = world().gl().pixels(1280, 720);
        int count = 0;
        // Inside the outline, where only the text and the caret can be.
        for (int y = 106; y < 134; ++y)
            for (int x = 108; x < 392; ++x)
                if (testsupport::near(pixels[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)],
                                      {uint8_t(r), uint8_t(g), uint8_t(b), 255}, 60))
                    ++count;
        return count;
    };
    world().clear(0, 0, 1);
    field->draw(0.0f);
    EXPECT_TRUE(testsupport::near(world().gl().pixel(380, 135), {255, 255, 255, 255}, 4))
        << "the writing surface inside the frame is white";
    EXPECT_LT(int(world().gl().pixel(100, 120)[0]) + world().gl().pixel(100, 120)[2], 120)
        << "the left edge is the dark outline";
    EXPECT_GT(inkIn(255, 0, 0), 30) << "focused text is red";

    field->setFocus(false);
    world().clear(0, 0, 1);
    field->draw(0.0f);
    EXPECT_EQ(inkIn(255, 0, 0), 0);
    EXPECT_GT(inkIn(0, 0, 0), 30) << "unfocused text takes the field's colour";

    // A click selects the text: a light blue band lies behind it.
    ASSERT_TRUE(menu_->onPress(150, 120));
    world().clear(0, 0, 1);
    field->draw(0.0f);
    EXPECT_GT(inkIn(140, 191, 255), 200) << "selected text has its highlight";
    EXPECT_TRUE(testsupport::near(world().gl().pixel(380, 135), {255, 255, 255, 255}, 4))
        << "the highlight covers the text only";

    // A refused entry tints the frame: the writing surface turns orange.
    field->setText("x");
    ASSERT_TRUE(field->isWarning());
    world().clear(0, 0, 1);
    field->draw(0.0f);
    EXPECT_TRUE(testsupport::near(world().gl().pixel(380, 135), {255, 140, 38, 255}, 8))
        << "the warning colour";

    // A refused key flashes the same colour for a moment, then the field is
    // white again.
    field->setText("5");
    ASSERT_FALSE(field->isWarning());
    field->setFocus(true);
    type(*field, {'x'});
    world().clear(0, 0, 1);
    field->draw(0.1f);
    EXPECT_TRUE(testsupport::near(world().gl().pixel(380, 135), {255, 140, 38, 255}, 8))
        << "no flash for the refused key";
    world().clear(0, 0, 1);
    field->draw(0.5f);
    EXPECT_TRUE(testsupport::near(world().gl().pixel(380, 135), {255, 255, 255, 255}, 4))
        << "the flash did not end";
}

TEST_F(GUIEditTest, CaretIsDrawnAfterTheCharactersBeforeIt)
{
    struct Case
    {
        const char* properties;
        int caret; // left-arrow presses from the end
    };
    const Case cases[] = {
        {"", 0}, {"", 2}, {"<Centered>true</Centered>", 0}, {"<Centered>true</Centered>", 1}};
    for (const Case& c : cases)
    {
        GUIEdit* field =
            loadField(std::string("<Width>400</Width><Height>40</Height><PointSize>30</PointSize>"
                                  "<DefaultText>888</DefaultText>") +
                      c.properties);
        ASSERT_NE(field, nullptr);
        for (int i = 0; i < c.caret; ++i)
            field->onKeyDown(37);
        const std::string text = field->getText();
        const float before =
            world().textWidth(30, text.substr(0, text.size() - static_cast<size_t>(c.caret)));
        float expected = 100 + before;
        if (std::string(c.properties).find("Centered") != std::string::npos)
            expected += (field->getTextRect().width - world().textWidth(30, text)) / 2;

        world().clear(0, 0, 1);
        field->draw(0.0f); // focused: the text is red, only the caret is black
        const std::vector<testsupport::RGBA> pixels = world().gl().pixels(1280, 720);
        int caretX = -1;
        for (int x = 104; x < 496 && caretX < 0; ++x)
            for (int y = 104; y < 136; ++y)
                if (testsupport::near(pixels[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)],
                                      {0, 0, 0, 255}, 40))
                {
                    caretX = x;
                    break;
                }
        EXPECT_NEAR(caretX, expected, 6) << c.properties << " caret " << c.caret;
    }
}

TEST_F(GUIEditTest, ADecimalTakesAPointOrACommaAndRefusesWhatIsNoValueOfItsBounds)
{
    const std::string seconds =
        "<Decimal>true</Decimal><Decimals>3</Decimals><MinValue>0</MinValue><MaxValue>1</MaxValue>"
        "<DefaultText>0.170</DefaultText>";
    struct Case
    {
        std::vector<int> typed; // after a click that selects the whole text
        const char* text;       // as getText gives it, with a point
        bool warning;           // the entry was refused
        bool flash;             // a key was refused
    };
    const Case cases[] = {
        {{'0', ',', '1'}, "0.1", false, false},
        {{'0', '.', '1'}, "0.1", false, false},
        {{',', '5'}, "0.5", false, false},
        {{'0', ',', '1', '.'}, "0.1", false, true}, // one separator per entry
        {{'0', ',', '1', ','}, "0.1", false, true},
        {{'-', '0', ',', '1'}, "0.170", true, false},           // below the bounds: refused, never 0.1
        {{'0', '-', '1'}, "01", false, true},                   // a sign only in front
        {{'0', '.', '1', '2', '3', '4'}, "0.123", false, true}, // three decimals at most
        {{'x'}, "0.170", false, true},                          // a letter is no value
        {{'1', ',', '5'}, "0.170", true, false},                // above the bounds
    };
    for (const Case& c : cases)
    {
        GUIEdit* field = loadField(seconds);
        ASSERT_NE(field, nullptr);
        field->setFocus(false);
        ASSERT_TRUE(menu_->onPress(150, 110));
        type(*field, c.typed);
        const std::string typed(c.typed.begin(), c.typed.end());
        EXPECT_EQ(field->getFlash() > 0.0f, c.flash) << typed;
        EXPECT_FALSE(menu_->onPress(900, 600));
        EXPECT_EQ(field->getText(), c.text) << typed;
        EXPECT_EQ(field->isWarning(), c.warning) << typed;
    }

    // The flash fades; a value written with more decimals than the field
    // has is shown rounded to them.
    GUIEdit* field = loadField(seconds);
    ASSERT_NE(field, nullptr);
    type(*field, {'x'});
    field->draw(0.5f);
    EXPECT_EQ(field->getFlash(), 0.0f);
    field->setText("0.12345678901234567");
    EXPECT_EQ(field->getText(), "0.123");
}

TEST_F(GUIEditTest, AnEntryNeverLeavesItsBox)
{
    GUIEdit* field = loadField("<PointSize>36</PointSize>");
    ASSERT_NE(field, nullptr);
    for (int i = 0; i < 40; ++i)
        type(*field, {'8'});
    EXPECT_GT(field->getText().size(), 3u);
    EXPECT_LT(field->getText().size(), 40u) << "typing went on past the box";
    EXPECT_GT(field->getFlash(), 0.0f) << "the key that did not fit was refused silently";
    float w = 0.0f, h = 0.0f;
    world().manager().getFont()->measureText(36.0f, field->getText(), w, h);
    EXPECT_LE(w, field->getTextRect().width);
}

TEST_F(GUIEditTest, ADecimalIsShownWithTheSeparatorTheTranslationsGive)
{
    const std::filesystem::path folder = guitest::makeTempFolder("drawdrill-separator-");
    std::ofstream(folder / "English.ini") << "[English]\nDecimal separator = ,\n";
    std::shared_ptr<Translations> translations = Translations::create(folder.string());
    ASSERT_TRUE(translations);
    Translations::setInstance(translations);
    GUIEdit* comma =
        loadField("<Decimal>true</Decimal><Decimals>3</Decimals><DefaultText>0.25</DefaultText>");
    Translations::setInstance(nullptr);
    std::filesystem::remove_all(folder);
    ASSERT_NE(comma, nullptr);
    EXPECT_EQ(comma->getSeparator(), ',');
    EXPECT_EQ(comma->shownText(), "0,25");
    EXPECT_EQ(comma->getText(), "0.25") << "the value itself keeps its point";
    GUIEdit* point = loadField("<Decimal>true</Decimal><DefaultText>0.25</DefaultText>");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->shownText(), "0.25");
}
