// The check box: where its text and box go (the text measured with the real
// font), its inner toggle that alone takes clicks and posts under the name
// followed by "Button", and the Check and Uncheck messages.

#include "gui/GUICheckBox.h"
#include "gui/GUIToggleButton.h"
#include "tests/gui/GUIManagerFixture.h"

using guitest::GUITest;
using guitest::layer;

class GUICheckBoxTest : public GUITest
{
};

TEST_F(GUICheckBoxTest, BoxSitsRightOfTheTextCountingItsOwnXTwice)
{
    auto menu = world().load(R"(<Layer><X>30</X><Y>20</Y><Enabled>true</Enabled>
        <CheckBox><Name>PracticeCheck</Name><X>100</X><Y>300</Y><Text>Practice</Text>
                  <PointSize>24</PointSize><Enabled>true</Enabled></CheckBox></Layer>)");
    ASSERT_TRUE(menu);
    auto* box = static_cast<GUICheckBox*>(root_->find("PracticeCheck"));
    ASSERT_NE(box, nullptr);
    const float d = world().textWidth(24, "Practice");
    ASSERT_GT(d, 0.0f);
    const engine::FloatRect sprite = world().buttonSprite("ToggleButton");
    const float e = sprite.width / 6;
    const float g = sprite.height;

    EXPECT_EQ(box->getBounds().x, 130.0f);
    EXPECT_EQ(box->getTextRect(), engine::FloatRect(130, 320 - g / 2, d, g));
    GUIToggleButton* toggle = box->getToggle();
    ASSERT_NE(toggle, nullptr);
    // The box is X + d + 10 + e / 2 right of the check box's bounds, and those
    // bounds already include X: at X 100, with d 50 and e 20, 170 units.
    EXPECT_FLOAT_EQ(toggle->getBounds().x, 130.0f + 100.0f + d + 10.0f + e / 2);
    EXPECT_FLOAT_EQ(toggle->getBounds().y, 320.0f - g / 2);
    EXPECT_EQ(toggle->getScreen().x, toggle->getBounds().x);
    EXPECT_EQ(root_->find("PracticeCheckButton"), toggle);
}

TEST_F(GUICheckBoxTest, CentredCheckBoxCentresTextAndBoxInTheParentWidth)
{
    auto menu = world().load(R"(<Layer><X>40</X><Width>800</Width><Enabled>true</Enabled>
        <CheckBox><Name>C</Name><X>100</X><Y>50</Y><AlignX>Center</AlignX><Text>Sound</Text>
                  <PointSize>20</PointSize></CheckBox></Layer>)");
    ASSERT_TRUE(menu);
    auto* box = static_cast<GUICheckBox*>(root_->find("C"));
    const float d = world().textWidth(20, "Sound");
    const float e = world().buttonSprite("ToggleButton").width / 6;
    const float c = (800 - (d + 10 + e)) / 2;
    EXPECT_TRUE(box->isCentered());
    EXPECT_EQ(box->getBounds().x, 40.0f) << "centred: the parent's x";
    EXPECT_FLOAT_EQ(box->getTextRect().x, 40 + c);
    EXPECT_FLOAT_EQ(box->getToggle()->getBounds().x, 40 + c + d + 10 + e / 2);
}

TEST_F(GUICheckBoxTest, OnlyTheBoxTakesClicksAndItPostsUnderItsOwnName)
{
    auto menu = world().load(layer(R"(
        <CheckBox><Name>PracticeCheck</Name><X>100</X><Y>300</Y><Text>Practice</Text>
                  <PointSize>24</PointSize><Enabled>true</Enabled><Checked>true</Checked></CheckBox>)"));
    ASSERT_TRUE(menu);
    auto* box = static_cast<GUICheckBox*>(root_->find("PracticeCheck"));
    const engine::FloatRect text = box->getTextRect();
    const engine::FloatRect frame = box->getToggle()->getScreen();
    EXPECT_TRUE(root_->sendMessage("App", "PracticeCheck", IsChecked, 0));

    EXPECT_FALSE(menu->onPress(static_cast<int>(text.x + 2), static_cast<int>(text.y + text.height / 2)));
    EXPECT_TRUE(world().drain().empty()) << "the text is not sensitive";

    const int bx = static_cast<int>(frame.x + frame.width / 2);
    const int by = static_cast<int>(frame.y + frame.height / 2);
    EXPECT_TRUE(menu->onPress(bx, by));
    EXPECT_TRUE(box->isFocused());
    EXPECT_TRUE(box->getToggle()->isFocused());
    EXPECT_TRUE(menu->onRelease(bx, by));
    EXPECT_FALSE(root_->sendMessage("App", "PracticeCheck", IsChecked, 0));

    auto events = world().drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].sender, "PracticeCheckButton");
    EXPECT_EQ(events[0].type, TogglePressed);
    EXPECT_EQ(events[1].sender, "PracticeCheckButton");
    EXPECT_EQ(events[1].type, ToggleReleased);
    EXPECT_FALSE(box->onKeyDown(37));
    EXPECT_FALSE(box->onKeyChar('x'));
}

TEST_F(GUICheckBoxTest, CheckAndUncheckActOnlyWhileTheBoxIsEnabled)
{
    auto menu = world().load(layer(R"(
        <CheckBox><Name>On</Name><Enabled>true</Enabled></CheckBox>
        <CheckBox><Name>Off</Name><Y>200</Y><Checked>true</Checked></CheckBox>)"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(root_->sendMessage("App", "On", Check, 0));
    EXPECT_TRUE(root_->sendMessage("App", "On", IsChecked, 0));
    EXPECT_TRUE(root_->sendMessage("App", "On", Uncheck, 0));
    EXPECT_FALSE(root_->sendMessage("App", "On", IsChecked, 0));

    // Without Enabled true the inner toggle is disabled: Uncheck answers true
    // and changes nothing, and clicks do nothing.
    EXPECT_TRUE(root_->sendMessage("App", "Off", Uncheck, 0));
    EXPECT_TRUE(root_->sendMessage("App", "Off", IsChecked, 0));
    const engine::FloatRect frame = static_cast<GUICheckBox*>(root_->find("Off"))->getToggle()->getScreen();
    EXPECT_FALSE(menu->onPress(static_cast<int>(frame.x + 2), static_cast<int>(frame.y + 2)));
    EXPECT_TRUE(world().drain().empty());

    // Enabling the check box itself does not reach the inner toggle.
    root_->sendMessage("App", "Off", Enable, 0);
    EXPECT_TRUE(root_->sendMessage("App", "Off", Uncheck, 0));
    EXPECT_TRUE(root_->sendMessage("App", "Off", IsChecked, 0));
}

TEST_F(GUICheckBoxTest, ALabelNamingTheBoxInForIsItsCaptionAndItsClickTogglesTheBox)
{
    auto menu = world().load(layer(R"(
        <Label><X>200</X><Y>476</Y><AlignY>Center</AlignY><Text>Practice mode</Text>
               <PointSize>34</PointSize><For>PracticeCheck</For></Label>
        <Label><X>200</X><Y>300</Y><Text>Plain</Text><PointSize>34</PointSize></Label>
        <Label><X>200</X><Y>400</Y><Text>Stray</Text><PointSize>34</PointSize><For>Nothing</For></Label>
        <CheckBox><Name>PracticeCheck</Name><X>393</X><Y>476</Y><PointSize>34</PointSize>
                  <Enabled>true</Enabled></CheckBox>)"));
    ASSERT_TRUE(menu);
    auto* box = static_cast<GUICheckBox*>(root_->find("PracticeCheck"));
    ASSERT_NE(box, nullptr);
    // No text: the box's left edge is 2 X + 10 + half its frame.
    EXPECT_FLOAT_EQ(box->getToggle()->getScreen().x,
                    2 * 393 + 10 + world().buttonSprite("ToggleButton").width / 12);

    // A click on the caption's text: the box's own press and release.
    EXPECT_TRUE(menu->onPress(260, 476));
    EXPECT_TRUE(menu->onRelease(260, 476));
    EXPECT_TRUE(root_->sendMessage("App", "PracticeCheck", IsChecked, 0));
    auto events = world().drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].sender, "PracticeCheckButton");
    EXPECT_EQ(events[1].type, ToggleReleased);

    // Past the caption's text, a plain label, or a For naming no check box:
    // nothing.
    EXPECT_FALSE(menu->onPress(190, 476)) << "left of the caption";
    EXPECT_FALSE(menu->onPress(220, 310)) << "a label without For";
    EXPECT_FALSE(menu->onPress(220, 410)) << "For naming nothing";
    menu->onRelease(220, 410);
    EXPECT_TRUE(world().drain().empty());
    EXPECT_TRUE(root_->sendMessage("App", "PracticeCheck", IsChecked, 0));
}
