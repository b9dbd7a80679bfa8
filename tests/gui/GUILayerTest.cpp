// A layer read from a layout file: its controls register their names in the
// current root, pointer positions are converted from window pixels to the
// 1280 x 720 reference frame, the focus goes to the control that accepted the
// press, and buttons post their events in the order the layer asks them.

#include "gui/FontRender.h"
#include "gui/GUIButton.h"
#include "gui/GUIEdit.h"
#include "gui/GUISkin.h"
#include "tests/gui/GUIManagerFixture.h"

using guitest::GUITest;
using guitest::layer;

namespace
{

// Two buttons that overlap (B starts 100 units right of A, both 240 wide)
// and an edit field below them.
const std::string TwoButtonsAndEdit = layer(R"(
    <Name>Menu</Name>
    <Button><Name>A</Name><X>100</X><Y>100</Y><Enabled>true</Enabled></Button>
    <Button><Name>B</Name><X>200</X><Y>100</Y><Enabled>true</Enabled></Button>
    <Edit><Name>Field</Name><X>100</X><Y>300</Y><Width>200</Width><Enabled>true</Enabled></Edit>)");

} // namespace

class GUILayerTest : public GUITest
{
};

TEST_F(GUILayerTest, RegistersEveryNamedControlOfTheFileInTheCurrentRoot)
{
    auto menu = world().load(TwoButtonsAndEdit);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->getChildCount(), 3u);
    for (const char* name : {"Menu", "A", "B", "Field"})
        EXPECT_NE(root_->find(name), nullptr) << name << " is not registered";
    EXPECT_EQ(root_->find("A"), menu->getChild(0));
    EXPECT_EQ(root_->find("Menu"), menu.get());
}

TEST_F(GUILayerTest, ConvertsWindowPixelsToReferenceUnits)
{
    struct Case
    {
        int x, y;
        unsigned width, height;
        int expectX, expectY;
    };
    const Case cases[] = {
        {1919, 1079, 1920, 1080, 1279, 719}, // truncation, never rounding up
        {960, 540, 1920, 1080, 640, 360},
        {1279, 719, 1280, 720, 1279, 719}, // same size: unchanged
        {1, 1, 1920, 1080, 0, 0},
        {100, 100, 0, 0, 100, 100}, // no window size: left as it came
    };
    for (const Case& c : cases)
    {
        int x = -1;
        int y = -1;
        GUILayer::toReference(c.x, c.y, c.width, c.height, x, y);
        EXPECT_EQ(x, c.expectX) << c.x << " on a window " << c.width << " wide";
        EXPECT_EQ(y, c.expectY) << c.y << " on a window " << c.height << " high";
    }
}

TEST_F(GUILayerTest, PressOnA1080LineWindowReachesTheControlAtItsReferencePosition)
{
    auto menu = world().load(TwoButtonsAndEdit);
    ASSERT_TRUE(menu);
    world().game().dispatchResize(1920, 1080);
    // A spans reference x 100-340 and y 100-164, B x 200-440. Window (180,
    // 165) is reference (120, 110), inside A; taken as it came, y 165 would
    // miss both buttons.
    EXPECT_TRUE(menu->onPress(180, 165));
    EXPECT_TRUE(menu->getChild(0)->isFocused());
    menu->onRelease(180, 165);
    EXPECT_FALSE(menu->onPress(1300, 200)) << "window (1300, 200) is reference (866, 133), outside both";
    // Window (555, 165) is reference (370, 110), which only B covers.
    EXPECT_TRUE(menu->onPress(555, 165));
    EXPECT_TRUE(menu->getChild(1)->isFocused());
    menu->onRelease(555, 165);
}

TEST_F(GUILayerTest, OverlappingControlsGiveThePressToTheFirstInTheFile)
{
    auto menu = world().load(TwoButtonsAndEdit);
    ASSERT_TRUE(menu);
    // (250, 120) lies inside both buttons.
    EXPECT_TRUE(menu->onPress(250, 120));
    EXPECT_TRUE(menu->getChild(0)->isFocused());
    EXPECT_FALSE(menu->getChild(1)->isFocused());
    EXPECT_FALSE(static_cast<GUIButton*>(menu->getChild(1))->isPressed())
        << "the later control must not be asked";
    menu->onRelease(250, 120);
    auto events = world().drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].sender, "A");
    EXPECT_EQ(events[0].type, Pressed);
    EXPECT_EQ(events[1].sender, "A");
    EXPECT_EQ(events[1].type, Released);
}

TEST_F(GUILayerTest, FocusFollowsTheLastAcceptedPressAndAMissClearsIt)
{
    auto menu = world().load(TwoButtonsAndEdit);
    ASSERT_TRUE(menu);
    GUIElement* field = menu->getChild(2);
    EXPECT_TRUE(menu->onPress(150, 310));
    EXPECT_TRUE(field->isFocused());
    EXPECT_FALSE(menu->getChild(0)->isFocused());

    EXPECT_TRUE(menu->onPress(120, 110));
    EXPECT_TRUE(menu->getChild(0)->isFocused());
    EXPECT_FALSE(field->isFocused());
    menu->onRelease(120, 110);

    EXPECT_FALSE(menu->onPress(1000, 600));
    for (size_t i = 0; i < menu->getChildCount(); ++i)
        EXPECT_FALSE(menu->getChild(i)->isFocused()) << "child " << i << " kept the focus";
}

TEST_F(GUILayerTest, KeysGoToTheFirstControlThatTakesThem)
{
    auto menu = world().load(TwoButtonsAndEdit);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->onKeyChar('7')) << "nothing focused, nothing takes keys";
    menu->onPress(150, 310);
    EXPECT_TRUE(menu->onKeyChar('7'));
    EXPECT_TRUE(menu->onKeyDown(37));
    EXPECT_EQ(menu->getChild(2)->getText(), "7");
}

TEST_F(GUILayerTest, HiddenLayerRefusesPressesButStillDeliversReleasesAndKeys)
{
    auto menu = world().load(TwoButtonsAndEdit);
    ASSERT_TRUE(menu);
    menu->onPress(150, 310); // the edit field takes the focus
    menu->onPress(120, 110); // A is pressed and focused; the field loses focus
    menu->getChild(2)->setFocus(true);
    menu->setHidden(true);

    EXPECT_FALSE(menu->onPress(220, 110));
    EXPECT_FALSE(static_cast<GUIButton*>(menu->getChild(1))->isPressed());
    EXPECT_TRUE(menu->onRelease(0, 0)) << "A's pending release must still arrive";
    EXPECT_TRUE(menu->onKeyChar('4'));
    EXPECT_EQ(menu->getChild(2)->getText(), "4");

    auto events = world().drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, Released);
}

TEST_F(GUILayerTest, TwoPressesWithoutReleaseGiveAReleasedForEachPendingButton)
{
    auto menu = world().load(TwoButtonsAndEdit);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->onPress(120, 110));
    EXPECT_TRUE(menu->onPress(420, 110));
    EXPECT_TRUE(menu->onRelease(5, 5));
    std::vector<std::pair<std::string, int>> got;
    for (const GUIMessage& m : world().drain())
        got.emplace_back(m.sender, m.type);
    const std::vector<std::pair<std::string, int>> expected = {
        {"A", Pressed}, {"B", Pressed}, {"A", Released}, {"B", Released}};
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(menu->onRelease(5, 5)) << "a release with nothing pressed posts nothing";
    EXPECT_TRUE(world().drain().empty());
}

TEST_F(GUILayerTest, HiddenLayerDrawsNothing)
{
    auto menu = world().load(TwoButtonsAndEdit);
    ASSERT_TRUE(menu);
    world().clear(0.0f, 0.0f, 1.0f);
    menu->draw(0.0f);
    const testsupport::RGBA drawn = world().gl().pixel(150, 132);
    EXPECT_FALSE(testsupport::near(drawn, {0, 0, 255, 255}, 8)) << "the button face should cover the blue";

    world().clear(0.0f, 0.0f, 1.0f);
    menu->setHidden(true);
    menu->draw(0.0f);
    EXPECT_TRUE(testsupport::near(world().gl().pixel(150, 132), {0, 0, 255, 255}, 2));
}

TEST_F(GUILayerTest, ItsTextsBetweenTwoSpritesReachTheDriverAsOneDrawWithTheSamePicture)
{
    // Two labels, a button over the second one's text, and a third label:
    // the layer sends the first two texts as one draw before the button's
    // face (which must still cover the second label), then the caption and
    // the last label as one. Drawn control by control, every text is a draw
    // of its own: the picture must be the same pixel for pixel.
    auto menu = world().load(layer(R"(
        <Name>Menu</Name>
        <Label><Name>One</Name><X>100</X><Y>60</Y><Text>1.234 s</Text><PointSize>40</PointSize></Label>
        <Label><Name>Two</Name><X>120</X><Y>110</Y><Text>WWWWWWWWWW</Text><PointSize>40</PointSize>
               <Shadow>true</Shadow></Label>
        <Button><Name>Over</Name><X>100</X><Y>100</Y><Enabled>true</Enabled><Text>Next</Text></Button>
        <Label><Name>Three</Name><X>100</X><Y>300</Y><Text>Shooter 3</Text><PointSize>30</PointSize></Label>)"));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->getChildCount(), 4u);
    FontRender* render = GUISkin::font()->getRender();
    ASSERT_NE(render, nullptr);

    world().clear(0.3f, 0.4f, 0.5f);
    menu->draw(0.0f); // also puts every glyph into the atlas
    world().clear(0.3f, 0.4f, 0.5f);
    int before = render->stats().batches;
    menu->draw(0.0f);
    EXPECT_EQ(render->stats().batches - before, 2) << "text draws of the layer";
    const std::vector<testsupport::RGBA> layered = world().gl().pixels(1280, 720);

    world().clear(0.3f, 0.4f, 0.5f);
    before = render->stats().batches;
    for (size_t i = 0; i < menu->getChildCount(); ++i)
        menu->getChild(i)->draw(0.0f);
    EXPECT_EQ(render->stats().batches - before, 5) << "text draws control by control";
    const std::vector<testsupport::RGBA> separate = world().gl().pixels(1280, 720);

    int differing = 0;
    for (size_t i = 0; i < layered.size(); ++i)
        if (layered[i] != separate[i] && differing++ < 5)
            ADD_FAILURE() << "pixel " << i % 1280 << "," << i / 1280 << ": " << layered[i] << " against "
                          << separate[i];
    EXPECT_EQ(differing, 0);
    // The button's face hides the part of the second label it covers.
    EXPECT_FALSE(testsupport::near(layered[132 * 1280 + 150], {77, 102, 128, 255}, 8));
}
