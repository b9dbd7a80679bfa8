// Radio buttons in a group: a press selects the pressed one and deselects the
// others, a disabled one keeps its selection, and the frames show it; outside
// a group a radio button keeps its selection.

#include "gui/GUIRadioButton.h"
#include "gui/GUIRadioGroup.h"
#include "tests/gui/GUIManagerFixture.h"

using guitest::frameOf;
using guitest::GUITest;
using guitest::layer;

class GUIRadioButtonTest : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        menu_ = world().load(layer(R"(
            <RadioGroup><Name>Mode</Name>
              <RadioButton><Name>One</Name><X>0</X><Y>0</Y><Enabled>true</Enabled><Selected>true</Selected></RadioButton>
              <RadioButton><Name>Two</Name><X>0</X><Y>100</Y><Enabled>true</Enabled></RadioButton>
              <RadioButton><Name>Three</Name><X>0</X><Y>200</Y><Selected>true</Selected></RadioButton>
            </RadioGroup>
            <RadioButton><Name>Alone</Name><X>600</X><Y>0</Y><Enabled>true</Enabled></RadioButton>)"));
        ASSERT_TRUE(menu_);
        for (const char* name : {"One", "Two", "Three", "Alone"})
            buttons_.push_back(static_cast<GUIRadioButton*>(root_->find(name)));
    }

    int frame(const GUIRadioButton& radio)
    {
        const engine::FloatRect sprite = world().buttonSprite("RadioButton");
        return frameOf(radio.getSource().x, sprite.x, sprite.width / 6);
    }

    std::shared_ptr<GUILayer> menu_;
    std::vector<GUIRadioButton*> buttons_;
};

TEST_F(GUIRadioButtonTest, LoadedStateAndFrames)
{
    EXPECT_EQ(frame(*buttons_[0]), 3);
    EXPECT_EQ(frame(*buttons_[1]), 0);
    EXPECT_EQ(frame(*buttons_[2]), 0) << "disabled at load: the selection is kept but not shown";
    EXPECT_TRUE(root_->sendMessage("App", "Three", IsSelected, 0));
    EXPECT_FALSE(root_->sendMessage("App", "Two", IsSelected, 0));
}

TEST_F(GUIRadioButtonTest, PressingASecondButtonDeselectsTheFirst)
{
    EXPECT_TRUE(menu_->onPress(10, 110));
    EXPECT_FALSE(buttons_[0]->isSelected());
    EXPECT_EQ(frame(*buttons_[0]), 0);
    EXPECT_TRUE(buttons_[1]->isSelected());
    EXPECT_EQ(frame(*buttons_[1]), 3);
    EXPECT_TRUE(buttons_[2]->isSelected()) << "a disabled button keeps its selection";
    menu_->onRelease(10, 110);
    EXPECT_EQ(frame(*buttons_[1]), 4) << "the pressed-on frame stays after the release";

    auto events = world().drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].sender, "Two");
    EXPECT_EQ(events[0].type, Pressed);
    EXPECT_EQ(events[1].type, Released);
}

TEST_F(GUIRadioButtonTest, DisabledAndLoneButtons)
{
    EXPECT_FALSE(menu_->onPress(10, 210)) << "Three is disabled";
    EXPECT_TRUE(buttons_[0]->isSelected());

    buttons_[1]->setEnabled(false);
    EXPECT_EQ(frame(*buttons_[1]), 2);
    buttons_[0]->setEnabled(false);
    EXPECT_EQ(frame(*buttons_[0]), 5);

    EXPECT_TRUE(menu_->onPress(610, 10));
    EXPECT_FALSE(buttons_[3]->isSelected()) << "outside a group a press does not select";
    menu_->onRelease(610, 10);
    EXPECT_EQ(frame(*buttons_[3]), 1);
    EXPECT_TRUE(buttons_[0]->isSelected());
}

TEST_F(GUIRadioButtonTest, HiddenGroupRefusesPressesAndReleases)
{
    menu_->onPress(10, 110);
    root_->sendMessage("App", "Mode", Hide, 0);
    EXPECT_FALSE(menu_->onRelease(10, 110)) << "a hidden group passes no release";
    EXPECT_FALSE(menu_->onPress(10, 10));
    root_->sendMessage("App", "Mode", Show, 0);
    EXPECT_TRUE(menu_->onRelease(10, 110)) << "the pending release is still there";
}
