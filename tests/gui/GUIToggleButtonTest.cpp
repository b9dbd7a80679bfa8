// The toggle button's six frames (off: normal, pressed, disabled; on: the
// same), its state rules while disabled, and its events.

#include "gui/GUIToggleButton.h"
#include "tests/gui/GUIManagerFixture.h"

using guitest::frameOf;
using guitest::GUITest;
using guitest::layer;

class GUIToggleButtonTest : public GUITest
{
protected:
    GUIToggleButton* loadToggle(const std::string& properties)
    {
        menu_ =
            world().load(layer("<ToggleButton><Name>Mute</Name><X>40</X><Y>60</Y><Type>ToggleButton</Type>" +
                               properties + "</ToggleButton>"));
        EXPECT_TRUE(menu_);
        return menu_ ? static_cast<GUIToggleButton*>(menu_->getChild(0)) : nullptr;
    }

    int frame(const GUIToggleButton& toggle)
    {
        const engine::FloatRect sprite = world().buttonSprite("ToggleButton");
        return frameOf(toggle.getSource().x, sprite.x, sprite.width / 6);
    }

    std::shared_ptr<GUILayer> menu_;
};

TEST_F(GUIToggleButtonTest, FrameAndStateThroughClicksAndEnabling)
{
    GUIToggleButton* toggle = loadToggle("<Enabled>true</Enabled>");
    ASSERT_NE(toggle, nullptr);
    const engine::FloatRect sprite = world().buttonSprite("ToggleButton");
    EXPECT_EQ(toggle->getScreen(), engine::FloatRect(40, 60, sprite.width / 6, sprite.height));

    struct Step
    {
        const char* what;
        int action; // 0 press, 1 release, 2 disable, 3 enable
        int frame;
        bool toggled;
    };
    const Step steps[] = {
        {"press", 0, 1, false},      {"release", 1, 3, true},        {"press on", 0, 4, true},
        {"release on", 1, 0, false}, {"press", 0, 1, false},         {"release", 1, 3, true},
        {"disable on", 2, 5, true},  {"press disabled", 0, 5, true}, {"release", 1, 5, true},
        {"enable", 3, 3, true},
    };
    for (const Step& s : steps)
    {
        switch (s.action)
        {
        case 0:
            menu_->onPress(45, 65);
            break;
        case 1:
            menu_->onRelease(45, 65);
            break;
        case 2:
            toggle->setEnabled(false);
            break;
        case 3:
            toggle->setEnabled(true);
            break;
        }
        EXPECT_EQ(frame(*toggle), s.frame) << "after " << s.what;
        EXPECT_EQ(toggle->isToggled(), s.toggled) << "after " << s.what;
    }
    toggle->setEnabled(false);
    toggle->setToggled(false);
    EXPECT_TRUE(toggle->isToggled()) << "setToggled is ignored while disabled";
    EXPECT_EQ(frame(*toggle), 5);
}

TEST_F(GUIToggleButtonTest, ClickPostsTogglePressedThenToggleReleased)
{
    GUIToggleButton* toggle = loadToggle("<Enabled>true</Enabled>");
    ASSERT_NE(toggle, nullptr);
    menu_->onPress(45, 65);
    menu_->onRelease(300, 300);
    auto events = world().drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, TogglePressed);
    EXPECT_EQ(events[1].type, ToggleReleased);
    EXPECT_EQ(events[1].sender, "Mute");
    EXPECT_TRUE(root_->sendMessage("App", "Mute", IsToggled, 0));
    EXPECT_EQ(toggle->getText(), "ToggleButton") << "a toggle's text is its sprite name";
}

TEST_F(GUIToggleButtonTest, ToggledButDisabledAtLoadShowsFrameZeroAndAnswersToggled)
{
    GUIToggleButton* toggle = loadToggle("<Toggled>true</Toggled>");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(frame(*toggle), 0);
    EXPECT_TRUE(root_->sendMessage("App", "Mute", IsToggled, 0));
    EXPECT_FALSE(menu_->onPress(45, 65));
    EXPECT_TRUE(world().drain().empty());
}
