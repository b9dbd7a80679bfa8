// The edit field: which characters it takes, the editing keys and the caret,
// clearing the default text, and bringing numeric values into their bounds.

#include "gui/GUIEdit.h"
#include "tests/gui/GUIManagerFixture.h"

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
        {"decimal takes digits only too", "<Decimal>true</Decimal>", "1", {'.', '5'}, "15", 0},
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

TEST_F(GUIEditTest, APressThatReachesTheFieldElsewhereClampsItsValue)
{
    struct Case
    {
        const char* properties;
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {"<WholeNumber>true</WholeNumber><MinValue>1</MinValue><MaxValue>8</MaxValue>", "12", "8"},
        {"<WholeNumber>true</WholeNumber><MinValue>1</MinValue><MaxValue>8</MaxValue>", "0", "1"},
        {"<WholeNumber>true</WholeNumber><MinValue>1</MinValue><MaxValue>8</MaxValue>", "5", "5"},
        {"<WholeNumber>true</WholeNumber><MinValue>1</MinValue><MaxValue>8</MaxValue>", "", "1"},
        {"<Decimal>true</Decimal><MinValue>0.5</MinValue>", "0", "0.50"},
        {"<Decimal>true</Decimal><WholeNumber>true</WholeNumber><MaxValue>2.5</MaxValue>", "7", "2.50"},
        {"<WholeNumber>true</WholeNumber><MinValue>1.9</MinValue>", "0", "1"},
        {"<WholeNumber>true</WholeNumber>", "99999", "99999"},        // no bounds given: none apply
        {"<MinValue>1</MinValue><MaxValue>8</MaxValue>", "12", "12"}, // not numeric
    };
    for (const Case& c : cases)
    {
        GUIEdit* field = loadField(c.properties);
        ASSERT_NE(field, nullptr) << c.properties;
        for (const char* p = c.typed; *p != '\0'; ++p)
            field->onKeyChar(*p);
        EXPECT_FALSE(menu_->onPress(900, 600)) << "outside the field";
        EXPECT_EQ(field->getText(), c.result) << c.properties << " holding " << c.typed;
        EXPECT_FALSE(field->isFocused());
    }
}

TEST_F(GUIEditTest, SetTextClampsAndKeepsTheCaretInsideTheText)
{
    GUIEdit* whole = loadField("<WholeNumber>true</WholeNumber><MaxValue>16</MaxValue>");
    ASSERT_NE(whole, nullptr);
    whole->setText("20");
    EXPECT_EQ(whole->getText(), "16");

    GUIEdit* decimal = loadField("<Decimal>true</Decimal><MaxValue>16</MaxValue>");
    ASSERT_NE(decimal, nullptr);
    decimal->setText("20");
    EXPECT_EQ(decimal->getText(), "16.00");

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
    GUIEdit* field = loadField("<Width>300</Width><Height>40</Height><PointSize>30</PointSize>"
                               "<DefaultText>88888</DefaultText><Color>FF000000</Color>");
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
